// The preference store: round trip, when it writes, corrupt files and bad values, bad keys,
// unwritable folders and two stores on one folder.
#include "engine/prefs/Prefs.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test::readFile;

namespace {

// Prefs stores are opened on temporary folders, changed, saved or ticked, and then judged by the
// file left behind, by a second store opened on the same folder, and by the errors passed to a
// callback. A changed value stays in memory until tick, save or flush writes it, and a save first
// reads the file again, so that it can merge another store's keys or set a damaged file aside.
// Faults in the file, the keys or the folder are reported, and the store goes on working from
// memory.
TEST(Prefs, RoundTripWithDefaultsAndFullRange) {
    test::TempDir dir;
    {
        engine::Prefs p(dir.path);
        EXPECT_EQ(p.getInt("stage[1]", 0), 0);
        EXPECT_EQ(p.getInt("absent", 7), 7);
        p.setInt("stage[1]", 1);
        p.setInt("soundmute", 3939);
        p.setInt("min", INT32_MIN);
        p.setInt("max", INT32_MAX);
        p.setInt("日本語キー", -5);
        EXPECT_TRUE(p.save());
    }
    engine::Prefs q(dir.path);
    EXPECT_EQ(q.getInt("stage[1]"), 1);
    EXPECT_EQ(q.getInt("soundmute"), 3939);
    EXPECT_EQ(q.getInt("min"), INT32_MIN);
    EXPECT_EQ(q.getInt("max"), INT32_MAX);
    EXPECT_EQ(q.getInt("日本語キー"), -5);
}

TEST(Prefs, WritesThatChangeNothingCostNothingAndChangesReachDiskWithinASecond) {
    test::TempDir dir;
    engine::Prefs p(dir.path);
    // Storing 0 under an absent key counts as a change, although 0 is also a common default: the
    // key has to reach the file.
    p.setInt("soundmute", 0);
    p.tick(0.0);
    p.tick(0.5);
    EXPECT_FALSE(fs::exists(p.file()));
    // The ticks at 0.0 and 0.5 s leave the change waiting, and the one a full second after the
    // first writes it. Changes made in between share that single write.
    p.tick(1.0);
    EXPECT_EQ(p.diskWrites(), 1);
    // Writing the same value every fixed step costs no disk work.
    for (int i = 0; i < 500; ++i) {
        p.setInt("soundmute", 0);
        p.tick(1.0 + i * 0.02);
    }
    EXPECT_EQ(p.diskWrites(), 1);
    // With nothing changed, a save succeeds without touching the disk, so true does not mean that
    // a write took place.
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.diskWrites(), 1);
    p.setInt("soundmute", 3939);
    // A flush writes the change at once, without waiting for a tick.
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(p.diskWrites(), 2);
}

TEST(Prefs, ASaveKilledAtAnyMomentLeavesAWholeFile) {
    test::TempDir dir;
    {
        engine::Prefs p(dir.path);
        // Saved before any child starts, so it must survive each kill; losing it would mean that a
        // save destroyed the old file before the new one was whole.
        p.setInt("stage[1]", 1);
        ASSERT_TRUE(p.save());
    }
    // A child process saves in a loop; kill it at different moments and read what is left.
    for (int attempt = 0; attempt < 20; ++attempt) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child never leaves this branch: it saves until it is killed, and so does not go on
        // to run the rest of the tests as a second process.
        if (pid == 0) {
            engine::Prefs p(dir.path);
            for (int i = 0;; ++i) {
                for (int k = 0; k < 50; ++k) p.setInt("key" + std::to_string(k), i);
                p.save();
            }
        }
        // The wait grows from 2 ms to 15.3 ms over the 20 attempts, so the kill lands at different
        // points of a save.
        usleep(static_cast<useconds_t>(2000 + attempt * 700));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing writes to the folder while the
        // file is read.
        waitpid(pid, &status, 0);
        std::vector<std::string> errors;
        engine::Prefs after(dir.path, [&](const std::string& e) { errors.push_back(e); });
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(after.getInt("stage[1]"), 1);
        // Every key of one save holds the same value: no half-written save.
        int first = after.getInt("key0", -1);
        // If the first child dies before finishing a save, key0 is absent and reads as -1, and
        // there is nothing to compare. Otherwise the 50 keys must agree, whichever child wrote
        // them.
        for (int k = 1; k < 50 && first >= 0; ++k) EXPECT_EQ(after.getInt("key" + std::to_string(k), -1), first);
    }
}

TEST(Prefs, AFileThatIsNotAJsonObjectIsMovedAsideWithOneErrorAndDefaultsUsed) {
    // A cut-off object, four JSON values that are not objects, an empty file, and an object whose
    // key is not valid UTF-8.
    const char* bad[] = {"{\"stage[1]\": 1", "[1, 2]", "\"text\"", "12", "null", "", "{\"\xff\": 1}"};
    for (const char* contents : bad) {
        test::TempDir dir;
        std::ofstream(dir.path / "prefs.json") << contents;
        std::vector<std::string> errors;
        engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
        ASSERT_EQ(errors.size(), 1u) << contents;
        EXPECT_NE(errors[0].find("moved it to"), std::string::npos) << errors[0];
        EXPECT_TRUE(p.values().empty());
        EXPECT_FALSE(fs::exists(dir.path / "prefs.json"));
        ASSERT_TRUE(fs::exists(p.movedAside()));
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix of the file name.
        EXPECT_EQ(p.movedAside().filename().string().rfind("prefs.json.corrupt-", 0), 0u);
        EXPECT_EQ(readFile(p.movedAside()), contents);  // kept, not deleted
        // The store works on.
        p.setInt("stage[2]", 2);
        EXPECT_TRUE(p.save());
        EXPECT_EQ(engine::Prefs(dir.path).getInt("stage[2]"), 2);
    }
}

TEST(Prefs, AFileThatGoesBadWhileTheGameRunsIsMovedAsideNotWrittenOver) {
    test::TempDir dir;
    std::vector<std::string> errors;
    engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
    p.setInt("f_clear[1]", 11);
    ASSERT_TRUE(p.save());
    // Spoils the file behind the open store's back. The value 1 differs from the 11 held in
    // memory, so the final check can tell which of them was kept.
    std::ofstream(dir.path / "prefs.json") << "{\"f_clear[1]\": 1";
    p.setInt("stage[2]", 2);
    // The save has to look at the file before replacing it; writing straight over it would lose
    // the damaged text that is checked below.
    ASSERT_TRUE(p.save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("moved it to"), std::string::npos) << errors[0];
    EXPECT_EQ(readFile(p.movedAside()), "{\"f_clear[1]\": 1");
    // f_clear[1] was not changed since the last good save, yet it is back in the new file: with
    // the old file unusable, the store writes what it holds in memory, not just the latest change.
    EXPECT_EQ(engine::Prefs(dir.path).values(),
              (std::map<std::string, std::int32_t>{{"f_clear[1]", 11}, {"stage[2]", 2}}));
}

TEST(Prefs, AValueThatIsNotA32BitIntegerCostsOnlyItsKey) {
    struct Case {
        const char* json;
        bool kept;  // reads as `value`, with no error
        std::int32_t value;
    };
    // 12.0 and 1e3 are whole in value but are not written as integers, so they are refused as
    // well. The two ends of the 32-bit range are kept, the numbers one step beyond them are not,
    // and -0 reads as 0.
    const Case cases[] = {
        {"12.0", false, 0},
        {"1.5", false, 0},
        {"1e3", false, 0},
        {"true", false, 0},
        {"\"x\"", false, 0},
        {"null", false, 0},
        {"[11]", false, 0},
        {"{\"v\": 11}", false, 0},
        {"18446744073709551615", false, 0},  // 2^64 - 1: must not wrap to -1
        {"9223372036854775808", false, 0},   // 2^63
        {"2147483648", false, 0},            // 2^31
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"-0", true, 0},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // The odd value stands between two good ones, so a reader that stopped at it would lose
        // stage[2].
        std::string contents = std::string("{\"f_clear[1]\": 11, \"odd\": ") + c.json + ", \"stage[2]\": 2}";
        std::ofstream(dir.path / "prefs.json") << contents;
        std::vector<std::string> errors;
        engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
        EXPECT_EQ(p.getInt("f_clear[1]"), 11) << c.json;
        EXPECT_EQ(p.getInt("stage[2]"), 2) << c.json;
        EXPECT_EQ(readFile(dir.path / "prefs.json"), contents) << c.json;  // not moved aside
        EXPECT_TRUE(p.movedAside().empty());
        if (c.kept) {
            EXPECT_TRUE(errors.empty()) << c.json << ": " << errors.front();
            EXPECT_EQ(p.getInt("odd", 7), c.value) << c.json;
            continue;
        }
        EXPECT_FALSE(p.hasKey("odd")) << c.json;
        // The default of 7 differs from the values in the table that are kept, so getting it back
        // shows that the key was dropped, not read as 0.
        EXPECT_EQ(p.getInt("odd", 7), 7) << c.json;
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find("the value of \"odd\" is not a 32-bit integer"), std::string::npos) << errors[0];
    }
}

TEST(Prefs, AKeyThatIsNotUtf8IsRefusedOnceAndNeverBreaksASave) {
    test::TempDir dir;
    std::vector<std::string> errors;
    {
        engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
        p.setInt("stage[1]", 1);
        // The same bad key is written three times with different values but may be reported only
        // once, or a game that writes each frame would flood its log.
        for (int i = 0; i < 3; ++i) p.setInt("\xff\xfe", i);
        p.setInt("\xc0\xaf", 1);  // an overlong '/'
        p.setInt("soundmute", 3939);
        EXPECT_FALSE(p.hasKey("\xff\xfe"));
        EXPECT_TRUE(p.save());
    }
    // One error for each distinct bad key: four refused writes, two messages. The bytes are
    // spelled out as hex, which keeps the messages themselves valid text.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "preference key \"\\xFF\\xFE\" is not valid UTF-8; it was not stored");
    EXPECT_EQ(errors[1], "preference key \"\\xC0\\xAF\" is not valid UTF-8; it was not stored");
    engine::Prefs q(dir.path);
    EXPECT_EQ(q.values(), (std::map<std::string, std::int32_t>{{"soundmute", 3939}, {"stage[1]", 1}}));
}

TEST(Prefs, AnUnwritableFolderIsSaidOnceAndAgainOnlyWhenTheReasonChanges) {
    test::TempDir dir;
    fs::path parent = dir.path / "parent";
    // A plain file where the parent folder should be makes it impossible to create the store's
    // folder below it.
    std::ofstream(parent) << "a file where a folder should be";
    std::vector<std::string> errors;
    engine::Prefs p(parent / "spotfake", [&](const std::string& e) { errors.push_back(e); });
    p.setInt("stage[1]", 1);
    double now = 0;
    // Runs the store for some seconds at 60 ticks a second, changing a value as it goes so that
    // there is something to save. The clock is captured by reference and carries on from one call
    // to the next, as the store's timing compares one tick's time with another's.
    auto play = [&](double seconds) {
        for (double end = now + seconds; now < end; now += 1.0 / 60) {
            p.setInt("soundmute", static_cast<int>(now * 60) % 2 ? 3939 : 0);  // changes every frame
            p.tick(now);
        }
    };
    // Ten seconds of failed retries, about 600 frames, still give one error, because the reason
    // stays the same.
    play(10);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Not a directory"), std::string::npos) << errors[0];
    EXPECT_EQ(p.getInt("stage[1]"), 1);  // kept in memory

    // Another reason: a link that points at itself.
    fs::remove(parent);
    fs::create_directories(parent);
    // The link's target is its own name, so following it never ends and the system reports too
    // many symbolic links.
    fs::create_symlink("spotfake", parent / "spotfake");
    play(10);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("symbolic links"), std::string::npos) << errors[1];

    // Mended: the next retry saves everything that waited.
    fs::remove(parent / "spotfake");
    // Two seconds are enough for a retry to come round. stage[1] was set before the first failure
    // and reaches the disk here.
    play(2);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(engine::Prefs(parent / "spotfake").getInt("stage[1]"), 1);

    // Broken again after a good save: said again.
    fs::remove_all(parent);
    std::ofstream(parent) << "x";
    play(3);
    // The cause is the same as the first time, but the good save in between has cleared the memory
    // of it, so it is reported again.
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_TRUE(p.dirty());
}

TEST(Prefs, TwoStoresOnOneFolderKeepEachOthersWrites) {
    test::TempDir dir;
    // Both open on an empty folder, so neither has read anything the other writes later.
    engine::Prefs window(dir.path), headless(dir.path);
    window.setInt("f_clear[1]", 11);
    headless.setInt("stage[3]", 3);
    ASSERT_TRUE(window.save());
    // The second store has never seen f_clear[1]. It must merge its own change into the file it
    // finds, or this save would drop the first store's key.
    ASSERT_TRUE(headless.save());
    window.setInt("soundmute", 3939);
    // The same in the other direction: the first store does not know stage[3], and its second save
    // must leave it in the file.
    ASSERT_TRUE(window.save());
    EXPECT_EQ(engine::Prefs(dir.path).values(),
              (std::map<std::string, std::int32_t>{{"f_clear[1]", 11}, {"soundmute", 3939}, {"stage[3]", 3}}));
    // Each keeps its own view of the run: the other's writes show at its next start.
    EXPECT_FALSE(window.hasKey("stage[3]"));
}

TEST(Prefs, AnUnwritableFolderIsAnErrorNotASilentLoss) {
    test::TempDir dir;
    fs::path blocker = dir.path / "file";
    std::ofstream(blocker) << "x";
    std::vector<std::string> errors;
    engine::Prefs p(blocker / "sub", [&](const std::string& e) { errors.push_back(e); });
    p.setInt("a", 1);
    // A direct save tells its caller of the failure through its result, as well as through the
    // callback.
    EXPECT_FALSE(p.save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(p.getInt("a"), 1);  // kept in memory
    // The store stays dirty after a failed save, so a later attempt still has this value to write.
    EXPECT_TRUE(p.dirty());
}

TEST(Prefs, DataFolderFollowsTheOverrideThenXdg) {
    // Kept so that HOME can be put back at the end: the environment belongs to the whole process
    // and later tests share it.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(engine::defaultDataDir("/tmp/x"), fs::path("/tmp/x"));
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(engine::defaultDataDir(), fs::path("/tmp/xdg/spotfake"));
    // With the XDG variable gone, the folder falls back to .local/share under HOME.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(engine::defaultDataDir(), fs::path("/home/player/.local/share/spotfake"));
    setenv("HOME", home.c_str(), 1);
}

}  // namespace

TEST(Prefs, AKeyGivenTwiceIsSaidOnceAndTheLastRead) {
    test::TempDir dir;
    // The repeats are not side by side and hold different values (1, 4, 5), so the result shows
    // which one counts.
    std::ofstream(dir.path / "prefs.json") << R"({"stage[1]": 1, "f_clear[1]": 11, "stage[1]": 4, "stage[1]": 5})";
    std::vector<std::string> errors;
    engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the key \"stage[1]\" is given 3 times; the last of them is read (5)"), std::string::npos)
        << errors[0];
    EXPECT_EQ(p.getInt("stage[1]"), 5);
    EXPECT_EQ(p.getInt("f_clear[1]"), 11);
    // Saves read the file again without saying it again, and write the key once.
    p.setInt("stage[2]", 2);
    // The file still holds the repeats when this save reads it again, so a second error here would
    // mean that the merge repeats the warning.
    ASSERT_TRUE(p.save());
    EXPECT_EQ(errors.size(), 1u);
    // The first and the last place the key is found are the same, so it is not written twice.
    EXPECT_EQ(readFile(dir.path / "prefs.json").find("\"stage[1]\""), readFile(dir.path / "prefs.json").rfind("\"stage[1]\""));
}

// The player hears of it once a run, in a short sentence, whatever the log says after: a
// store set aside as damaged, and the first save that could not be made.
TEST(Prefs, ThePlayerIsToldOnceOfADamagedStoreAndOfProgressThatCannotBeSaved) {
    {
        test::TempDir dir;
        std::ofstream(dir.path / "prefs.json") << "{\"stage[1]\": 1";
        // No error callback is given: the notice for the player is kept by the store and does not
        // depend on one.
        engine::Prefs p(dir.path);
        EXPECT_EQ(p.takeNotice(), engine::Prefs::kSetAsideNotice);
        // Taking the notice clears it, so a caller may ask each frame and show it once.
        EXPECT_EQ(p.takeNotice(), "");
        p.setInt("stage[2]", 2);
        EXPECT_TRUE(p.save());
        EXPECT_EQ(p.takeNotice(), "");  // a good save says nothing
    }
    {
        test::TempDir dir;
        fs::path parent = dir.path / "parent";
        std::ofstream(parent) << "a file where a folder should be";
        engine::Prefs p(parent / "spotfake");
        EXPECT_EQ(p.takeNotice(), "");  // nothing tried yet
        p.setInt("stage[1]", 1);
        // The failed save, not the opening of the store, is what raises this notice.
        EXPECT_FALSE(p.save());
        EXPECT_EQ(p.takeNotice(), engine::Prefs::kNotSavedNotice);
        // Another reason later in the run: the log says it, the player is not told again.
        fs::remove(parent);
        fs::create_directories(parent);
        // The save now fails for a different reason, which the log would report as new; the notice
        // goes by the run and not by the reason, so it stays empty.
        fs::create_symlink("spotfake", parent / "spotfake");
        p.setInt("stage[1]", 2);
        EXPECT_FALSE(p.save());
        EXPECT_EQ(p.takeNotice(), "");
    }
}
