// Errors found before the first frame (a corrupt store, a broken scene list) reach the log
// of a whole run of the binary: its standard output, or the --log file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "support/FileText.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using test::readFile;

namespace {

struct BinaryRun {
    // Stays -1 when the pipe can't be opened or the process doesn't exit normally, so such a run
    // never matches an expected 0 or 2.
    int status = -1;
    std::string out;
};

BinaryRun runBinary(const std::string& args) {
    BinaryRun run;
    // The shell parses this line, so callers must quote their own paths and scene names; stderr is
    // dropped, leaving only standard output to be captured.
    std::string command = std::string("'") + SPOTFAKE_BINARY + "' " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    // Reads to end of file before pclose waits for the child; the explicit length matters because
    // the buffer is not null-terminated.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Tab-separated log fields: time, kind, start of the text. Time 0.000 places the error before the
// first frame.
const char* kMovedAside = "0.000\terror\tpreference store ";

TEST(EarlyErrors, ACorruptStoreIsReportedInTheLogOfSim) {
    test::TempDir dir;
    fs::path data = dir.path / "data", script = dir.path / "run.txt", log = dir.path / "run.log";
    std::ofstream(script) << "frames 2\n";
    for (const char* where : {"stdout", "--log"}) {
        fs::create_directories(data);
        // The closing brace is left out, so parsing fails. The temporary stream closes at the end
        // of the statement, so the text is on disk before the binary starts.
        std::ofstream(data / "prefs.json") << "{\"stage[1]\": 1";
        std::string args = "sim " + quoted(script) + " --scene 'F_Stage1(Test)' --data-dir " + quoted(data);
        BinaryRun run = runBinary(std::string(where) == "stdout" ? args : args + " --log " + quoted(log));
        std::string text = std::string(where) == "stdout" ? run.out : readFile(log);
        EXPECT_EQ(run.status, 0) << where;
        EXPECT_NE(text.find(kMovedAside), std::string::npos) << where << ":\n" << text.substr(0, 500);
        EXPECT_NE(text.find("is unreadable (it is not a JSON object); moved it to"), std::string::npos)
            << where;
        // Clears whatever the first pass left, so the --log pass meets only its own corrupt store.
        fs::remove_all(data);
    }
}

TEST(EarlyErrors, ShotReportsACorruptStoreToo) {
    test::TempDir dir;
    fs::path data = dir.path / "data";
    fs::create_directories(data);
    // Well-formed JSON this time, but an array where the store needs an object.
    std::ofstream(data / "prefs.json") << "[1, 2]";
    BinaryRun run = runBinary("shot " + quoted(dir.path / "out.png") +
                              " --scene 'F_Stage1(Test)' --screen 320x180 --data-dir " + quoted(data));
    // Status 2 alone doesn't skip: with any output the check below still runs.
    if (run.status == 2 && run.out.empty()) GTEST_SKIP() << "this build or machine cannot render";
    EXPECT_NE(run.out.find(kMovedAside), std::string::npos) << run.out.substr(0, 500);
}

TEST(EarlyErrors, ABrokenSceneListIsReportedBeforeTheRunGivesUp) {
    test::TempDir dir;
    fs::create_directories(dir.path / "Scenes");
    // A number stands where the array of names belongs.
    std::ofstream(dir.path / "Scenes" / "scenes.json") << "{\"scenes\": 3}";
    std::ofstream(dir.path / "run.txt") << "frames 1\n";
    BinaryRun run = runBinary("sim " + quoted(dir.path / "run.txt") + " --assets " + quoted(dir.path) +
                              " --data-dir " + quoted(dir.path / "data"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("0.000\terror\tScenes/scenes.json: expected {\"scenes\": [NAME, ...]}\n"),
              std::string::npos)
        << run.out;
}

}  // namespace
