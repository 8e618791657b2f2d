// The log: lines written before a sink is attached reach the first sink, in order, once.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

// Joins kind and text as "kind:text", so one vector comparison checks kind, wording and order
// together; lines from debug() come out under the name "log".
std::vector<std::string> texts(const std::vector<engine::LogLine>& lines) {
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(std::string(engine::logKindName(l.kind)) + ":" + l.text);
    return out;
}

TEST(Log, LinesBeforeTheFirstSinkReachItFirstAndOnlyIt) {
    engine::Log log;
    log.error("store moved aside");
    log.debug("early note");
    std::vector<engine::LogLine> first, second;
    log.addSink([&](const engine::LogLine& l) { first.push_back(l); });
    log.error("after the first sink");
    // Attached after the early lines have gone to the first sink, so this one gets just what is
    // logged from here on: one line against the first sink's four.
    log.addSink([&](const engine::LogLine& l) { second.push_back(l); });
    log.debug("after both");
    EXPECT_EQ(texts(first), (std::vector<std::string>{"error:store moved aside", "log:early note",
                                                      "error:after the first sink", "log:after both"}));
    EXPECT_EQ(texts(second), (std::vector<std::string>{"log:after both"}));
}

TEST(Log, AFloodBeforeAnySinkIsBoundedAndSaysWhatItDropped) {
    engine::Log log;
    log.setKeepHistory(false);
    for (std::size_t i = 0; i < engine::Log::kMaxEarlyLines + 5; ++i) log.debug("line " + std::to_string(i));
    std::vector<engine::LogLine> got;
    log.addSink([&](const engine::LogLine& l) { got.push_back(l); });
    // The extra entry is the error line that closes the replay and gives the dropped count.
    ASSERT_EQ(got.size(), engine::Log::kMaxEarlyLines + 1);
    EXPECT_EQ(got.front().text, "line 0");
    EXPECT_EQ(got.back().kind, engine::LogKind::Error);
    EXPECT_EQ(got.back().text, "5 earlier log lines were dropped");
}

}  // namespace
