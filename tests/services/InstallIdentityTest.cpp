/*
 * Checks what an install keeps in install.json between runs: a random id, the first campaign,
 * whether the first open was taken, and the reserved sequence numbers. Each Identity stands for
 * one run of the program on a folder, so making a second one on the same folder plays a restart,
 * and what the first run stored wins over what is passed in later. Numbers must stay unique over
 * restarts, a file put back to an older state and two processes at once. A damaged file is set
 * aside with its content kept.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/services/InstallIdentity.h"
#include "services/ServicesTestSupport.h"

using engine::Campaign;
using engine::InstallIdentity;
using servicestest::readFile;
using servicestest::TempDir;

namespace {

struct Identity {
    explicit Identity(const std::filesystem::path& dir, Campaign first = {})
        : id(dir, first, [this](const std::string& e) { errors.push_back(e); }) {}
    // errors has to be declared before id: members are built in this order, and id may report a
    // damaged file through the callback while it is being built. The callback holds this, so an
    // Identity must stay where it was made.
    std::vector<std::string> errors;
    InstallIdentity id;
};

}  // namespace

TEST(InstallIdentity, OneRandomIdKeptWithItsFirstCampaign) {
    TempDir dir, other;
    std::string id;
    {
        Identity first(dir.path, {"newsletter", "email", "winter"});
        id = first.id.installId();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    Identity again(dir.path, {"other", "", "spring"});
    EXPECT_EQ(again.id.installId(), id);
    EXPECT_EQ(again.id.campaign().source, "newsletter");
    EXPECT_EQ(again.id.campaign().campaign, "winter");
    EXPECT_NE(Identity(other.path).id.installId(), id);  // random, not of the machine
    EXPECT_TRUE(again.errors.empty());
}

TEST(InstallIdentity, NumbersNeverRepeatAcrossRunsOrProcesses) {
    TempDir dir;
    std::set<std::uint64_t> seen;
    for (int run = 0; run < 3; ++run) {
        Identity r(dir.path);
        for (int i = 0; i < 250; ++i) EXPECT_TRUE(seen.insert(r.id.nextSeq()).second);  // past a block
    }
    // A run whose reservations never reached the disk (the file put back as it was) still
    // starts past every number handed out before, taken from the clock.
    const std::string kept = readFile(dir.path / "install.json");
    std::uint64_t last = 0;
    {
        Identity r(dir.path);
        last = r.id.nextSeq();
    }
    // Putting the old file back removes the reservation that covered last, so counting on from the
    // file alone could give numbers already handed out.
    servicestest::writeText(dir.path / "install.json", kept);
    Identity after(dir.path);
    EXPECT_GT(after.id.nextSeq(), last);

    // Two processes on one folder at once take disjoint numbers.
    TempDir shared;
    int pipes[2][2];
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(::pipe(pipes[c]), 0);
        children[c] = ::fork();
        if (children[c] == 0) {
            Identity r(shared.path);
            std::string out;
            for (int i = 0; i < 300; ++i) out += std::to_string(r.id.nextSeq()) + "\n";
            (void)!::write(pipes[c][1], out.data(), out.size());
            ::_exit(0);
        }
        ::close(pipes[c][1]);
    }
    std::set<std::uint64_t> both;
    std::size_t total = 0;
    for (int c = 0; c < 2; ++c) {
        std::string text;
        char buffer[4096];
        // read gives 0 once no write end is open. The parent closes its own copy straight after
        // each fork, so the second child does not inherit the first pipe's write end and this loop
        // can end.
        for (ssize_t n; (n = ::read(pipes[c][0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        ::close(pipes[c][0]);
        ::waitpid(children[c], nullptr, 0);
        std::size_t at = 0;
        for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1, ++total)
            both.insert(std::stoull(text.substr(at, nl - at)));
    }
    // total counts the lines received and both holds the distinct numbers: 2 x 300 = 600 of each
    // when the processes never overlap.
    EXPECT_EQ(total, 600u);
    EXPECT_EQ(both.size(), total);
}

TEST(InstallIdentity, FirstOpenOnceThenReopens) {
    TempDir dir;
    {
        Identity r(dir.path);
        EXPECT_TRUE(r.id.takeFirstOpen());
        EXPECT_FALSE(r.id.takeFirstOpen());
    }
    Identity again(dir.path);
    EXPECT_FALSE(again.id.takeFirstOpen());
}

TEST(InstallIdentity, ADamagedFileIsMovedAsideAndANewInstallMade) {
    // A wrong type, text that is no JSON, and good JSON whose id is too short all count as damage.
    for (const std::string damaged :
         {"{\"install_id\": 5}", "not json", "{\"install_id\": \"abc\", \"seq_reserved\": 1}"}) {
        SCOPED_TRACE(damaged);
        TempDir dir;
        servicestest::writeText(dir.path / "install.json", damaged);
        Identity r(dir.path);
        EXPECT_EQ(r.id.installId().size(), 32u);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find("moved aside"), std::string::npos);
        int aside = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("install.json.corrupt-", 0) == 0) {
                ++aside;
                EXPECT_EQ(readFile(e.path()), damaged);
            }
        EXPECT_EQ(aside, 1);
    }
}

TEST(InstallIdentity, TheCampaignOfThePageAddress) {
    auto c = engine::campaignFromJson(R"({"utm_source": "a", "utm_medium": "b", "utm_campaign": "c"})");
    EXPECT_EQ(c.source + c.medium + c.campaign, "abc");
    // Empty text, a wrong shape, a wrong type and cut-off JSON give an empty campaign and no
    // exception.
    for (const char* odd : {"", "[1]", R"({"utm_source": 3})", "{"}) {
        auto none = engine::campaignFromJson(odd);
        EXPECT_EQ(none.source + none.medium + none.campaign, "") << odd;
    }
}
