// The headless runner: script parsing, preferences before the start scene, determinism.
#include "engine/platform/Runner.h"
#include "engine/runtime/Engine.h"
#include "support/FileText.h"
#include "support/Recorder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using test::readFile;

namespace {

// Script texts are parsed into commands and checked by index, by field and by exact error wording;
// the Runner fixture then runs such scripts headless against a one-scene asset folder. A run's
// results are read from its exit status, its log file, a dump, or the store left in the data
// folder. Limits that need no frame time are checked at parsing, while those that depend on the
// frame time are checked by runScript before the first frame. Hooks let a test act while a run is
// under way.
TEST(RunnerScript, ParsesEveryCommand) {
    std::string error;
    auto script = engine::parseRunnerScript(R"js(# a comment
wait 1.5
frames 3
press 10 20
move 11 21
release 12 22
tap 100 200
drag 0 0 300 0 0.5
pinch 900 500 1000 500 200 0.5
tap-object Stage1(Fake)/axe [big]
click ZoomIn Button
hold ZoomIn Button 1.25
key D 0.5
keydown Up
keyup Up
scroll -0.1
pause
resume
prefs stage[1] 1
dump /tmp/out.json
dump
quit
)js", error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands;
    // The comment on the script's first line makes no command, so 22 lines give 21 commands.
    ASSERT_EQ(c.size(), 21u);
    EXPECT_EQ(c[8].text, "Stage1(Fake)/axe [big]");
    EXPECT_EQ(c[9].text, "ZoomIn Button");
    // The name may hold spaces: the last word is taken as the seconds and what stands before it is
    // the name.
    EXPECT_EQ(c[10].text, "ZoomIn Button");
    EXPECT_DOUBLE_EQ(c[10].numbers[0], 1.25);
    EXPECT_EQ(c[17].text, "stage[1]");
    EXPECT_EQ(c[17].intValue, 1);
    EXPECT_EQ(c[17].line, 19);
    // Setting a preference takes no game time, which lets it come before the first frame.
    EXPECT_FALSE(c[17].advancesTime());
    // A dump with no path leaves the text empty; the one before it carries a file name.
    EXPECT_EQ(c[19].text, "");
}

TEST(RunnerScript, CommentsStartAtAHashAfterWhitespace) {
    std::string error;
    auto script = engine::parseRunnerScript("  # an indented comment\n"
                                            "wait 4.5\t# the intro\n"
                                            "tap-object butterfly(True)  # ... or in the true view\n"
                                            "tap-object axe#2\n"
                                            "hold ZoomIn Button 1.5 # held\n"
                                            "prefs stage[1] 1 #first\n"
                                            "dump # to standard output\n",
                                            error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands;
    ASSERT_EQ(c.size(), 6u);
    EXPECT_DOUBLE_EQ(c[0].numbers[0], 4.5);
    EXPECT_EQ(c[1].text, "butterfly(True)");
    // No whitespace stands before this '#', so it stays part of the object's name.
    EXPECT_EQ(c[2].text, "axe#2");
    EXPECT_EQ(c[3].text, "ZoomIn Button");
    EXPECT_DOUBLE_EQ(c[3].numbers[0], 1.5);
    // The comment is cut off before the value is read, even with no space after the '#'; otherwise
    // "1 #first" would fail as an integer.
    EXPECT_EQ(c[4].intValue, 1);
    EXPECT_EQ(c[5].text, "");
}

TEST(RunnerScript, BadLinesNameTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\njump 3", "line 2: unknown command \"jump\""},
        {"wait", "line 1: expected \"wait SECONDS\", found \"wait\""},
        {"wait soon", "line 1: expected \"wait SECONDS\": \"soon\" is not a number"},
        {"wait -1", "line 1: a duration cannot be negative"},
        {"frames 1.5", "line 1: expected a whole number of frames, found \"1.5\""},
        {"tap 1", "line 1: expected \"tap X Y\", found \"tap 1\""},
        {"click", "line 1: expected \"click NAME\": the NAME is missing"},
        {"hold Button", "line 1: expected \"hold NAME SECONDS\", found \"hold Button\""},
        {"key F1 1", "line 1: unknown key \"F1\" (a letter, a digit, Up, Down, Left, Right, Escape or Space)"},
        {"prefs stage[1] one", "line 1: expected a 32-bit integer VALUE, found \"one\""},
        {"prefs stage[1] 4294967296", "line 1: expected a 32-bit integer VALUE, found \"4294967296\""},
        {"prefs stage[1] 0x1", "line 1: expected a 32-bit integer VALUE, found \"0x1\""},
        // Numbers are plain decimals.
        {"wait 0x10", "line 1: expected \"wait SECONDS\": \"0x10\" is not a number"},
        {"tap 0x1p4 5", "line 1: expected \"tap X Y\": \"0x1p4\" is not a number"},
        {"wait inf", "line 1: expected \"wait SECONDS\": \"inf\" is not a number"},
        {"wait 1e", "line 1: expected \"wait SECONDS\": \"1e\" is not a number"},
        {"frames 0x10", "line 1: expected \"frames COUNT\": \"0x10\" is not a number"},
        // Bounds: a day of game time, ten million frames.
        {"wait 1e7", "line 1: a duration is at most 86400 seconds (a day)"},
        {"wait 1e18", "line 1: a duration is at most 86400 seconds (a day)"},
        {"wait 1e300", "line 1: a duration is at most 86400 seconds (a day)"},
        {"key A 1e7", "line 1: a duration is at most 86400 seconds (a day)"},
        {"hold ZoomIn Button 1e7", "line 1: a duration is at most 86400 seconds (a day)"},
        {"drag 0 0 10 10 1e7", "line 1: a duration is at most 86400 seconds (a day)"},
        {"pinch 0 0 10 10 5 1e7", "line 1: a duration is at most 86400 seconds (a day)"},
        {"frames 9223372036854775807", "line 1: a frame count is at most 10000000, found \"9223372036854775807\""},
        {"frames 99999999999999999999", "line 1: expected a whole number of frames, found \"99999999999999999999\""},
        // A comment starts only at a '#' after whitespace, so this one is a bad number.
        {"wait 4#intro", "line 1: expected \"wait SECONDS\": \"4#intro\" is not a number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::parseRunnerScript(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

TEST(RunnerScript, FramesTouchesScreenAndQueuedEvents) {
    std::string error;
    auto script = engine::parseRunnerScript("screen 1280 720\nframe\nframe 0.0125\ntouch-down 3 10 20\n"
                                            "queue touch-move 3 11 21\nqueue release 5 6\nqueue keydown W\nqueue quit\n",
                                            error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands;
    ASSERT_EQ(c.size(), 8u);
    using K = engine::RunnerCommand::Kind;
    EXPECT_EQ(c[0].kind, K::Screen);
    EXPECT_FALSE(c[0].advancesTime());  // before the first frame: the screen the scene starts on
    // A bare frame leaves the numbers empty, so a missing DT can be told from a given one.
    EXPECT_TRUE(c[1].numbers.empty());
    EXPECT_DOUBLE_EQ(c[2].numbers[0], 0.0125);
    // The finger ID goes into intValue, apart from the coordinates.
    EXPECT_EQ(c[3].intValue, 3);
    EXPECT_TRUE(c[3].advancesTime());
    // The queue prefix marks the command that follows it and makes none of its own. A queued event
    // takes no time, whereas the plain touch-down above does.
    for (std::size_t i = 4; i < c.size(); ++i) {
        EXPECT_TRUE(c[i].queued);
        EXPECT_FALSE(c[i].advancesTime());
    }
    EXPECT_EQ(c[4].kind, K::TouchMove);
    EXPECT_EQ(c[6].text, "W");

    // The ends of the finger IDs the README gives: 0 and 99.
    auto ends = engine::parseRunnerScript(
        "touch-down 0 1 2\ntouch-down 99 3 4\nqueue touch-move 99 5 6\ntouch-up 99 5 6\n", error);
    ASSERT_TRUE(ends) << error;
    ASSERT_EQ(ends->commands.size(), 4u);
    EXPECT_EQ(ends->commands[0].intValue, 0);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(ends->commands[i].intValue, 99) << i;

    struct Case {
        const char* script;
        const char* error;
    };
    // DT excludes 0 and includes 1; finger IDs end at 99, so 100 is the first one refused. After
    // queue, a known command that cannot be queued gets the list of those that can, but an unknown
    // word gets the same error as it would without the prefix.
    const Case bad[] = {
        {"frame 0", "line 1: a frame's DT is seconds above 0 and at most 1, found \"0\""},
        {"frame 2", "line 1: a frame's DT is seconds above 0 and at most 1, found \"2\""},
        {"frame 1 2", "line 1: expected \"frame [DT]\", found \"frame 1 2\""},
        {"touch-down 1.5 0 0", "line 1: a touch ID is a whole number from 0 to 99, found \"1.5\""},
        {"touch-up 100 0 0", "line 1: a touch ID is a whole number from 0 to 99, found \"100\""},
        {"screen 0 720", "line 1: a screen side is a whole number of pixels from 1 to 16384, found \"0\""},
        {"queue", "line 1: expected \"queue CMD\": the CMD is missing"},
        {"queue wait 1", "line 1: queue takes press, move, release, keydown, keyup, scroll, pause, resume, quit or a "
                         "touch command, found \"wait\""},
        {"queue jump", "line 1: unknown command \"jump\""},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(engine::parseRunnerScript(b.script, error)) << b.script;
        // The error string is shared by these cases, so a match also shows that each failure
        // replaces the previous text and does not add to it.
        EXPECT_EQ(error, b.error);
    }
}

// Gives each test its own asset and data folders, holding a single scene named Dice. GoogleTest
// builds a new fixture for each test, so stores and logs do not carry over between tests, though
// runs within one test share the data folder.
struct Runner : ::testing::Test {
    test::TempDir assets, data;
    void SetUp() override {
        fs::create_directories(assets.path / "Scenes");
        std::ofstream(assets.path / "Scenes" / "scenes.json") << R"js({"scenes": ["Dice"]})js";
        // The tests lean on two of these values: a roll falls due every 0.25 s, and the stored
        // stage[1] is written to the log as "stage[1]=VALUE".
        std::ofstream(assets.path / "Scenes" / "Dice.json")
            << R"js({"name": "Dice", "objects": [{"name": "dice", "components": [{"type": "Dice", "every": 0.25, "readKey": "stage[1]"}]}]})js";
    }
    // Parses the text and runs it on the fixture's folders, returning runScript's exit status. The
    // check inside is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function
    // that returns a value.
    int run(const std::string& text, const fs::path& log, std::uint64_t seed = 7) {
        std::string error;
        auto script = engine::parseRunnerScript(text, error);
        EXPECT_TRUE(script) << error;
        engine::RunnerOptions o;
        o.assetsDir = assets.path;
        o.dataDir = data.path;
        o.logFile = log;
        o.seed = seed;
        return engine::runScript(*script, o);
    }
};

TEST_F(Runner, SameScriptSameSeedSameLog) {
    const std::string script = "wait 2\ntap 10 10\nwait 1\n";
    // The first two runs share the default seed 7 and the third uses 8. Each has its own log file,
    // so the three can be compared at the end.
    ASSERT_EQ(run(script, data.path / "a.log"), 0);
    ASSERT_EQ(run(script, data.path / "b.log"), 0);
    ASSERT_EQ(run(script, data.path / "c.log", 8), 0);
    std::string a = readFile(data.path / "a.log");
    EXPECT_EQ(a, readFile(data.path / "b.log"));
    EXPECT_NE(a, readFile(data.path / "c.log"));
    // With steps of 1/60 s the first frame stands at 0.017 s, and a roll due 0.25 s later falls at
    // 0.267 s.
    EXPECT_NE(a.find("0.267\tlog\troll "), std::string::npos) << a;  // TIME<TAB>KIND<TAB>TEXT
}

TEST_F(Runner, PrefsBeforeTheFirstFrameReachTheStartSceneAndTheStoreIsFlushedAtTheEnd) {
    // The first prefs line must be applied before the scene starts, or the scene would log the
    // default. The last one follows the final frame, so no later frame is there to bring it to
    // disk.
    ASSERT_EQ(run("prefs stage[1] 1\nframes 1\nprefs soundmute 3939\n", data.path / "a.log"), 0);
    EXPECT_NE(readFile(data.path / "a.log").find("\tlog\tstage[1]=1\n"), std::string::npos);
    // A new store on the same folder reads the file, so this value can only have come from the
    // flush at the end of the run.
    engine::Prefs stored(data.path);
    EXPECT_EQ(stored.getInt("soundmute"), 3939);
}

TEST_F(Runner, RuntimeScriptErrorsNameTheLineAndExitWith2) {
    // The script parses well, since whether a control exists is known only once the scene runs.
    // The failure therefore comes as exit status 2 and a line in the log.
    EXPECT_EQ(run("frames 1\nclick Nothing Here\nframes 5\n", data.path / "a.log"), 2);
    EXPECT_NE(readFile(data.path / "a.log").find("\terror\tscript line 2: no active on-screen control \"Nothing Here\""),
              std::string::npos);
    EXPECT_EQ(run("tap-object nobody\n", data.path / "b.log"), 2);
    EXPECT_NE(readFile(data.path / "b.log").find("script line 1: tap-object: no object \"nobody\""), std::string::npos);
}

TEST_F(Runner, AScriptPastTheRunBoundsIsRefusedBeforeTheFirstFrame) {
    struct Case {
        const char* script;
        double dt;
        const char* error;
    };
    // At 0.0001 s a frame, 86400 s is 864 million frames, far past ten million. At 1/60 s, two
    // waits of 80000 s make 9.6 million frames, which is within the frame bound, but 160000 s is
    // more than a day. Ten million frames at 0.001 s is exactly the bound and passes, so the tap
    // after it is what goes over. The last two cases have a frame time outside its range, and
    // their error names no script line.
    const Case cases[] = {
        {"frames 1\nwait 86400\n", 1e-4, "script line 2: the run would pass 10000000 frames or a day of game time here"},
        {"wait 80000\nwait 80000\nwait 1\n", 1.0 / 60, "script line 2: the run would pass 10000000 frames or a day of game time here"},
        {"frames 10000000\ntap 1 1\n", 1e-3, "script line 2: the run would pass 10000000 frames or a day of game time here"},
        {"frames 1\n", 1e-7, "a frame time is from 0.0001 to 1 second"},
        {"frames 1\n", 2, "a frame time is from 0.0001 to 1 second"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto script = engine::parseRunnerScript(c.script, error);
        // Each line is within the parser's own bounds; the sum over the script, or the frame time,
        // is what runScript refuses.
        ASSERT_TRUE(script) << error;
        engine::RunnerOptions o;
        o.assetsDir = assets.path;
        o.dataDir = data.path;
        o.logFile = data.path / "bounds.log";
        o.dt = c.dt;
        EXPECT_EQ(engine::runScript(*script, o), 2) << c.script;
        // The whole log is compared: a single error at time 0.000 shows that no frame ran first.
        EXPECT_EQ(readFile(o.logFile), std::string("0.000\terror\t") + c.error + "\n") << c.script;
    }
}

TEST_F(Runner, QuitEndsTheRunAfterTheQuitHook) {
    // If the 100 frames after quit did run, the clock would pass 0.25 s and a roll would be
    // logged, so its absence shows that the script stopped there.
    ASSERT_EQ(run("frames 2\nquit\nframes 100\n", data.path / "a.log"), 0);
    std::string log = readFile(data.path / "a.log");
    EXPECT_EQ(log.find("roll"), std::string::npos);  // 3 frames: no roll due yet
}

// `frame DT` feeds the engine's clock that step: Start runs in the first frame at 0.1 s,
// its roll is due 0.25 s later and fires on the frame whose clock passes it.
TEST_F(Runner, FrameStepsFeedTheClock) {
    // The clock reads 0.1, 0.4 and 0.5 s after the three frames. The roll is due at 0.35 s, so it
    // fires in the second frame and is logged at 0.400.
    ASSERT_EQ(run("frame 0.1\nframe 0.3\nframe 0.1\n", data.path / "a.log"), 0);
    std::string log = readFile(data.path / "a.log");
    EXPECT_NE(log.find("0.400\tlog\troll "), std::string::npos) << log;
    // Searches on from just past the first roll: another 0.25 s would lead beyond 0.5 s, so a
    // second one must not appear.
    EXPECT_EQ(log.find("roll", log.find("roll") + 1), std::string::npos) << log;
}

// `sim --watch`: the scene's file changed while the run goes on loads again after the frame.
TEST_F(Runner, WatchReloadsTheSceneWhenItsFileChanges) {
    std::string error;
    // The dump comes after the frames, so it shows the scene as it is once the reload has been
    // made.
    auto script = engine::parseRunnerScript("frames 2\ndump " + (data.path / "after.json").string() + "\n", error);
    ASSERT_TRUE(script) << error;
    engine::RunnerOptions o;
    o.assetsDir = assets.path;
    o.dataDir = data.path;
    o.logFile = data.path / "a.log";
    o.watch = true;
    engine::RunnerHooks hooks;
    hooks.started = [&](engine::Engine&) {
        fs::path file = assets.path / "Scenes" / "Dice.json";
        std::ofstream(file, std::ios::trunc) << R"js({"name": "Dice", "objects": [{"name": "reloaded"}]})js";
        // The file time is pushed 5 s ahead so that the change shows even where both writes would
        // get the same time stamp.
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    };
    ASSERT_EQ(engine::runScript(*script, o, hooks), 0);
    EXPECT_NE(readFile(data.path / "a.log").find("\tlog\tscene \"Dice\" reloaded from its file\n"), std::string::npos);
    EXPECT_NE(readFile(data.path / "after.json").find("\"path\": \"reloaded\""), std::string::npos);
}

}  // namespace

namespace {

// Each log line reaches the file as it is written (a crash loses none before it), and a log
// that cannot be written (a full disk) is said on standard error and fails the run.
TEST_F(Runner, LogLinesAreWrittenAsTheyComeAndAFailedWriteFailsTheRun) {
    std::string error;
    auto script = engine::parseRunnerScript("wait 1\n", error);
    ASSERT_TRUE(script) << error;
    engine::RunnerOptions o;
    o.assetsDir = assets.path;
    o.dataDir = data.path;
    o.logFile = data.path / "a.log";
    engine::RunnerHooks hooks;
    std::string seenBeforeTheEnd;
    // This hook runs before runScript returns, so what it reads was on disk while the run was
    // still open, not put there by a close at the end.
    hooks.finished = [&](engine::Engine&) { seenBeforeTheEnd = readFile(data.path / "a.log"); };
    ASSERT_EQ(engine::runScript(*script, o, hooks), 0);
    EXPECT_NE(seenBeforeTheEnd.find("\tlog\troll "), std::string::npos) << "lines on disk while the run goes on";

    // On Linux, writes to /dev/full fail with the "no space left" error, which gives a full disk
    // without filling one. Systems without it skip the rest of the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    o.logFile = "/dev/full";
    testing::internal::CaptureStderr();
    const int status = engine::runScript(*script, o);
    // Capturing ends here, before the checks, so that their own output goes to the real standard
    // error again.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("spotfake: cannot write the log to /dev/full: No space left on device"), std::string::npos) << err;
}

}  // namespace
