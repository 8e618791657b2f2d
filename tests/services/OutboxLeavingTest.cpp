// The outbox as the page runs it (no thread of its own; the answers come on a later turn of
// the main loop): hiding or closing the page sends what is queued even while a batch sent
// earlier has not been answered, and nothing is taken off the queue before its answer.
#include <gtest/gtest.h>

#include "engine/services/Outbox.h"
#include "services/PendingTransport.h"
#include "services/ServicesTestSupport.h"

using servicestest::PendingTransport;
using servicestest::TempDir;

namespace {

struct PageOutbox {
    PageOutbox() {
        engine::OutboxConfig c;
        c.dataDir = dir.path;
        c.target.url = "http://127.0.0.1:9/v1/batch";
        c.target.token = "t";
        c.ownThread = false;
        c.clock = [this] { return now; };
        auto transport = std::make_unique<PendingTransport>();
        page = transport.get();
        c.transport = std::move(transport);
        auto sink = [this](const std::string& e) { errors.push_back(e); };
        outbox = std::make_unique<engine::Outbox>(std::move(c), sink, sink);
    }
    std::vector<std::string> names(std::size_t call) const {
        std::vector<std::string> out;
        const nlohmann::json body = page->calls().at(call).body();
        for (auto& r : body["records"]) out.push_back(r.value("name", r["type"].get<std::string>()));
        return out;
    }
    TempDir dir;
    double now = 10;
    std::vector<std::string> errors;
    PendingTransport* page = nullptr;
    std::unique_ptr<engine::Outbox> outbox;
};

}  // namespace

TEST(OutboxLeaving, HidingOrClosingSendsWhatIsQueuedBehindABatchNotYetAnswered) {
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "hiding");
        PageOutbox p;
        p.outbox->attribution("0a1b2c3d", "GooglePlay", "Start", 0);
        p.outbox->flush();  // the first hide: the install record goes
        ASSERT_EQ(p.page->calls().size(), 1u);
        p.outbox->event("プレイシーン開始", "F_Stage1(Test)", 2.5);
        p.outbox->poll();
        EXPECT_EQ(p.page->calls().size(), 1u);  // during play a new record waits its turn

        if (closing)
            p.outbox->finish();
        else
            p.outbox->flush();
        ASSERT_EQ(p.page->calls().size(), 2u);
        EXPECT_EQ(p.names(0), (std::vector<std::string>{"attribution"}));
        EXPECT_EQ(p.names(1), (std::vector<std::string>{"プレイシーン開始"}));
        // Unanswered, both stay queued, on disk: the next visit sends them again if need be.
        EXPECT_EQ(servicestest::readLines(p.dir.path / "outbox.jsonl").size(), 2u);
        EXPECT_EQ(p.outbox->queue().size(), 2u);
        if (closing) continue;
        p.page->answer(1, 200);
        p.page->answer(0, 200);
        EXPECT_EQ(p.outbox->queue().size(), 0u);
        EXPECT_TRUE(servicestest::readLines(p.dir.path / "outbox.jsonl").empty());
        EXPECT_TRUE(p.errors.empty());
    }
}
