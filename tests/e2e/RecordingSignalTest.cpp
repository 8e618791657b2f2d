// A recording survives the end of the process that wrote it: killed by a fatal signal, the
// window leaves a script of every frame but the one it died in, which `sim` plays.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "engine/platform/RunnerScript.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using test::readFile;

namespace {

// Finds frame lines by the newline before them, so a frame on the very first line of the text is
// not counted: "a\nframe 1\nframe 2\n" gives 2. Moving on by one character after a match keeps the
// search from finding the same one forever.
int countFrames(const std::string& text) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find("\nframe ", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(RecordingSignal, AKilledWindowLeavesAScriptThatReplays) {
    for (int sig : {SIGSEGV, SIGABRT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        test::TempDir dir;
        fs::path record = dir.path / "play.txt";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Resource limits survive exec, so the SIGSEGV and SIGABRT rounds write no core file
            // into the directory the child changes to next.
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            if (chdir(dir.path.c_str()) != 0) _exit(127);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // exec replaces the child itself, with no shell in between, so the signal sent to this
            // pid later reaches the window directly. It returns only on failure, and _exit then
            // ends the child without running the test program's own exit handlers.
            execl(SPOTFAKE_BINARY, SPOTFAKE_BINARY, "play", "--stage", "forest:1", "--screen", "320x180",
                  "--data-dir", dir.path.c_str(), "--record", record.c_str(), "--log",
                  (dir.path / "window.log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        bool exited = false;
        // Polls for at most 400 * 50 ms = 20 s. On a timeout the loop simply ends, and the frame
        // count is checked again after the kill.
        for (int i = 0; i < 400 && countFrames(readFile(record)) < 30; ++i) {
            // With WNOHANG the call gives 0 while the child still runs. Once it returns the pid
            // the child is reaped, so the kill below must not be reached; the skip returns first.
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (exited) GTEST_SKIP() << "no window here (play exited with " << WEXITSTATUS(status) << ")";
        kill(child, sig);
        // Waiting here means the process is gone before its file is read, so the text can no
        // longer change.
        waitpid(child, &status, 0);

        std::string text = readFile(record);
        EXPECT_GE(countFrames(text), 30);
        EXPECT_EQ(text.back(), '\n');  // whole lines only
        std::string error;
        ASSERT_TRUE(engine::parseRunnerScript(text, error)) << error;
        std::string replay = std::string(SPOTFAKE_BINARY) + " sim " + record.string() +
                             " --scene 'F_Stage1(Test)' --log " + (dir.path / "replay.log").string() +
                             " --data-dir " + (dir.path / "empty").string();
        EXPECT_EQ(std::system(replay.c_str()), 0);
    }
}

}  // namespace
