// Two processes saving to one data folder, killed at random moments: the file always loads
// whole, holds one writer's complete save, and no key once saved is lost or goes back.
// SPOTFAKE_SOAK=1 runs many more rounds (scripts/dev.sh soak).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>

#include "engine/prefs/Prefs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSharedKeys = 30;
constexpr std::int32_t kWriterStep = 100'000'000;

bool soak() {
    const char* s = std::getenv("SPOTFAKE_SOAK");
    return s && *s && std::string(s) != "0";
}

// A writer: every save sets every shared key to one value naming the writer, and its own key.
// After its first save it writes one byte to `saved`, so the parent kills only writers that
// have something on disk to lose, however slow a loaded machine makes the first save.
[[noreturn]] void writeForever(const fs::path& dir, int writer, int round, int saved) {
    engine::Prefs p(dir);
    for (std::int32_t i = 0;; ++i) {
        for (int k = 0; k < kSharedKeys; ++k)
            p.setInt("shared" + std::to_string(k), writer * kWriterStep + i);
        p.setInt("own" + std::to_string(writer), round * 1'000'000 + i % 1'000'000);
        p.save();
        if (i == 0) {
            char one = 1;
            (void)!write(saved, &one, 1);
        }
    }
}

// Waits until `count` writers have reported their first save; false after 20 s without one.
bool awaitFirstSaves(int saved, int count) {
    while (count > 0) {
        pollfd fd{saved, POLLIN, 0};
        if (poll(&fd, 1, 20'000) <= 0) return false;
        char one;
        if (read(saved, &one, 1) != 1) return false;
        --count;
    }
    return true;
}

TEST(PrefsKill, TwoWritersKilledAtRandomMomentsLeaveAWholeFileAndLoseNothing) {
    test::TempDir dir;
    {
        engine::Prefs p(dir.path);
        p.setInt("f_clear[1]", 11);
        ASSERT_TRUE(p.save());
    }
    std::mt19937 random(12);
    std::map<std::string, std::int32_t> seen;  // own keys: present once saved, never going back
    const int rounds = soak() ? 1500 : 25;
    for (int round = 1; round <= rounds; ++round) {
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) writeForever(dir.path, w + 1, round, saved[1]);
        }
        const bool bothSaved = awaitFirstSaves(saved[0], 2);
        close(saved[0]);
        close(saved[1]);
        std::uniform_int_distribution<int> pause(0, 8000);
        usleep(static_cast<useconds_t>(pause(random)));
        kill(writers[random() % 2], SIGKILL);
        usleep(static_cast<useconds_t>(pause(random) / 4));
        for (pid_t pid : writers) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ASSERT_TRUE(bothSaved) << "round " << round << ": a writer made no save in 20 s";

        std::vector<std::string> errors;
        engine::Prefs after(dir.path, [&](const std::string& e) { errors.push_back(e); });
        ASSERT_TRUE(errors.empty()) << "round " << round << ": " << errors.front();
        ASSERT_EQ(after.getInt("f_clear[1]"), 11) << "round " << round;
        // One writer's whole save: every shared key holds the same value.
        std::int32_t first = after.getInt("shared0", -1);
        if (first >= 0) {
            EXPECT_TRUE(first / kWriterStep == 1 || first / kWriterStep == 2) << first;
            for (int k = 1; k < kSharedKeys; ++k)
                ASSERT_EQ(after.getInt("shared" + std::to_string(k), -1), first) << "round " << round;
        }
        for (auto& [key, value] : seen) {
            ASSERT_TRUE(after.hasKey(key)) << key << " lost in round " << round;
            ASSERT_GE(after.getInt(key), value) << key << " went back in round " << round;
        }
        for (const char* key : {"own1", "own2"})
            if (after.hasKey(key)) seen[key] = after.getInt(key);
    }
    EXPECT_EQ(seen.size(), 2u) << "a writer never saved: the rounds are too short to test anything";

    // Temporary files of killed saves are swept by the next save.
    engine::Prefs last(dir.path);
    last.setInt("stage[1]", 1);
    ASSERT_TRUE(last.save());
    for (auto& entry : fs::directory_iterator(dir.path)) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "prefs.json" || name == "prefs.lock") << name;
    }
}

}  // namespace
