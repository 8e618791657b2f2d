// End-to-end: a tap on an open dialog or panel is the panel's, never a find in the view
// behind it; once the panel is gone, the same tap finds the difference.
#include "support/GameRun.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The run's log, as text.
std::string run(const std::string& scriptText) {
    test::TempDir data;
    test::GameRun r = test::runGame(scriptText, data.path, "F_Stage1(Test)");
    EXPECT_EQ(r.status, 0);
    return r.log;
}

std::size_t finds(const std::string& log) {
    std::size_t n = 0;
    const std::string event = "FT_forest発見";  // the analytics event of a forest find
    for (auto at = log.find(event); at != std::string::npos; at = log.find(event, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(PanelTapRun, ATapOnAnOpenPanelFindsNothingBehindIt) {
    struct Case {
        const char* panel;
        const char* open;
        const char* close;
    };
    // The true view's axe lies under the middle of the screen, where both panels open.
    const Case cases[] = {
        {"the home dialog", "click Home Open Button\nwait 1.5\n", "click Home Cancel Button\nwait 1.5\n"},
        {"the volume panel", "click Sound Button\nwait 1\n", "click Volume Close Button\nwait 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        const std::string start = "prefs stage[1] 1\nwait 4.5\n" + std::string(c.open);
        std::string covered = run(start + "tap-object axe(True)\nwait 1\n");
        EXPECT_EQ(finds(covered), 0u) << covered;
        EXPECT_EQ(covered.find("はTrue"), std::string::npos);
        std::string closed = run(start + "tap-object axe(True)\nwait 1\n" + c.close + "tap-object axe(True)\nwait 0.5\n");
        EXPECT_EQ(finds(closed), 1u) << closed;
    }
}
