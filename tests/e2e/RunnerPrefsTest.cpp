// The runner's prefs line with a key the store cannot hold: one error line, the rest of
// the run and every other value kept.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Runner.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(RunnerPrefs, AKeyThatIsNotUtf8IsRefusedAndTheRunGoesOn) {
    test::TempDir dir;
    std::string error;
    // One refused key comes before the first frame and the other after two frames, with a good key
    // between them, so the run must carry on past both a startup error and a later one.
    auto script = engine::parseRunnerScript(
        "prefs \xff\xfe 1\nprefs stage[1] 1\nframes 2\nprefs \xfe 2\nframes 2\n", error);
    ASSERT_TRUE(script) << error;
    engine::RunnerOptions o;
    o.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    o.dataDir = dir.path / "data";
    o.scene = "F_Stage1(Test)";
    o.logFile = dir.path / "run.log";
    EXPECT_EQ(engine::runScript(*script, o), 0);

    std::ifstream in(o.logFile);
    std::vector<std::string> errors;
    // The tabs on both sides match the word as a whole column of the log, not inside a message.
    for (std::string line; std::getline(in, line);)
        if (line.find("\terror\t") != std::string::npos) errors.push_back(line);
    ASSERT_EQ(errors.size(), 2u);
    // No frame has run yet, so the time is exactly 0.000 and the whole line can be compared. The
    // second error comes two frames later, and only its message is checked.
    EXPECT_EQ(errors[0], "0.000\terror\tpreference key \"\\xFF\\xFE\" is not valid UTF-8; it was not stored");
    EXPECT_NE(errors[1].find("preference key \"\\xFE\" is not valid UTF-8"), std::string::npos) << errors[1];
    // Opens the store again from the run's data directory, so the checks see what the run left
    // there.
    engine::Prefs stored(o.dataDir);
    EXPECT_EQ(stored.getInt("stage[1]"), 1);
    for (auto& [key, value] : stored.values())
        EXPECT_EQ(key.find_first_of("\xfe\xff"), std::string::npos) << "a refused key was stored";
}

}  // namespace
