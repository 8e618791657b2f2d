// The preference store: round trip, when it writes, atomic saves and corrupt files.
#include "engine/prefs/Prefs.h"
#include "support/Recorder.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
    p.setInt("soundmute", 0);
    p.tick(0.0);
    p.tick(0.5);
    EXPECT_FALSE(fs::exists(p.file()));
    p.tick(1.0);
    EXPECT_EQ(p.diskWrites(), 1);
    // Writing the same value every fixed step costs no disk work.
    for (int i = 0; i < 500; ++i) {
        p.setInt("soundmute", 0);
        p.tick(1.0 + i * 0.02);
    }
    EXPECT_EQ(p.diskWrites(), 1);
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.diskWrites(), 1);
    p.setInt("soundmute", 3939);
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(p.diskWrites(), 2);
}

TEST(Prefs, ASaveKilledAtAnyMomentLeavesAWholeFile) {
    test::TempDir dir;
    {
        engine::Prefs p(dir.path);
        p.setInt("stage[1]", 1);
        ASSERT_TRUE(p.save());
    }
    // A child process saves in a loop; kill it at different moments and read what is left.
    for (int attempt = 0; attempt < 20; ++attempt) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::Prefs p(dir.path);
            for (int i = 0;; ++i) {
                for (int k = 0; k < 50; ++k) p.setInt("key" + std::to_string(k), i);
                p.save();
            }
        }
        usleep(static_cast<useconds_t>(2000 + attempt * 700));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        std::vector<std::string> errors;
        engine::Prefs after(dir.path, [&](const std::string& e) { errors.push_back(e); });
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(after.getInt("stage[1]"), 1);
        // Every key of one save holds the same value: no half-written save.
        int first = after.getInt("key0", -1);
        for (int k = 1; k < 50 && first >= 0; ++k) EXPECT_EQ(after.getInt("key" + std::to_string(k), -1), first);
    }
}

TEST(Prefs, ACorruptFileIsMovedAsideWithOneErrorAndDefaultsUsed) {
    const char* bad[] = {"{\"stage[1]\": 1", "[1, 2]", "{\"a\": \"text\"}", "{\"a\": 1.5}", "{\"a\": 99999999999}", ""};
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
        EXPECT_EQ(readAll(p.movedAside()), contents);  // kept, not deleted
        // The store works on.
        p.setInt("stage[2]", 2);
        EXPECT_TRUE(p.save());
        EXPECT_EQ(engine::Prefs(dir.path).getInt("stage[2]"), 2);
    }
}

TEST(Prefs, AnUnwritableFolderIsAnErrorNotASilentLoss) {
    test::TempDir dir;
    fs::path blocker = dir.path / "file";
    std::ofstream(blocker) << "x";
    std::vector<std::string> errors;
    engine::Prefs p(blocker / "sub", [&](const std::string& e) { errors.push_back(e); });
    p.setInt("a", 1);
    EXPECT_FALSE(p.save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(p.getInt("a"), 1);  // kept in memory
    EXPECT_TRUE(p.dirty());
}

TEST(Prefs, DataFolderFollowsTheOverrideThenXdg) {
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(engine::defaultDataDir("/tmp/x"), fs::path("/tmp/x"));
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(engine::defaultDataDir(), fs::path("/tmp/xdg/spotfake"));
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(engine::defaultDataDir(), fs::path("/home/player/.local/share/spotfake"));
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
