// The data folder's lock between live processes: a save waits its turn, two writers never
// undo each other's saves, and a lock held past a save's wait is waited for at exit, with
// what could not be saved named when even that wait runs out.
#include "engine/prefs/Prefs.h"
#include "engine/prefs/StoreFile.h"
#include "engine/prefs/StoreLock.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Another process's hold on the lock (a stopped game, a debugger): a separate open file
// of prefs.lock, locked exclusively until released.
struct ForeignHold {
    int fd = -1;
    explicit ForeignHold(const fs::path& dir) {
        fd = ::open((dir / engine::StoreLock::kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~ForeignHold() { release(); }
};

TEST(StoreLock, ALockHeldLongerThanASavesWaitIsWaitedForAtExit) {
    test::TempDir dir;
    std::vector<std::string> errors;
    engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
    ForeignHold hold(dir.path);
    p.setInt("f_clear[1]", 11);
    EXPECT_FALSE(p.save()) << "a save during play waits only a moment";
    std::thread letGo([&] {
        std::this_thread::sleep_for(2 * engine::Prefs::kLockWait);
        hold.release();
    });
    EXPECT_TRUE(p.flushAtExit());
    letGo.join();
    EXPECT_EQ(engine::Prefs(dir.path).getInt("f_clear[1]"), 11);
    ASSERT_EQ(errors.size(), 1u) << "the failed save during play, and nothing at exit";
}

TEST(StoreLock, WhatCannotBeSavedAtExitIsNamed) {
    test::TempDir dir;
    std::vector<std::string> errors;
    engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
    ForeignHold hold(dir.path);
    p.setInt("f_clear[1]", 11);
    p.setInt("stage[2]", 2);
    EXPECT_FALSE(p.flushAtExit(300ms));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("could not be saved before exit; lost: \"f_clear[1]\"=11, \"stage[2]\"=2"),
              std::string::npos)
        << errors.back();
    EXPECT_FALSE(p.dirty()) << "said once, not tried again";
}

// Two live writers, each with keys of its own that it counts up at every save: a value seen
// on disk never goes back (neither writer lays an old copy of the other's keys over a newer
// one) and the last value of each writer survives.
TEST(StoreLock, TwoLiveWritersNeverUndoEachOthersSaves) {
    test::TempDir dir;
    constexpr int kSaves = 150, kKeys = 8;
    std::atomic<int> running{2};
    auto writer = [&](int w) {
        engine::Prefs p(dir.path);
        for (int i = 1; i <= kSaves; ++i) {
            for (int k = 0; k < kKeys; ++k) p.setInt("w" + std::to_string(w) + "." + std::to_string(k), i);
            EXPECT_TRUE(p.flushAtExit(10s));
        }
        --running;
    };
    std::thread a(writer, 0), b(writer, 1);
    std::map<std::string, std::int32_t> highest;
    int wentBack = 0;
    auto look = [&] {
        auto read = engine::readStoreFile(dir.path / "prefs.json");
        for (auto& [key, value] : read.values) {
            if (value < highest[key]) ++wentBack;
            highest[key] = std::max(highest[key], value);
        }
    };
    for (auto deadline = std::chrono::steady_clock::now() + 60s; running > 0 && std::chrono::steady_clock::now() < deadline;)
        look();
    a.join();
    b.join();
    look();
    EXPECT_EQ(wentBack, 0);
    const auto last = engine::readStoreFile(dir.path / "prefs.json").values;
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "w" + std::to_string(w) + "." + std::to_string(k);
            ASSERT_TRUE(last.count(key)) << key;
            EXPECT_EQ(last.at(key), kSaves) << key;
        }
}

}  // namespace
