// Whole runs of `spotfake shot`: its GL context is made on a second thread while the start
// scene loads, so a run writes the same picture as ever, and a run that ends before its first
// frame (a scene that does not load) still ends cleanly with status 2 and no picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct ShotRun {
    int status = -1;  // -1: killed by a signal (a crash, an abort)
    std::string err;
};

ShotRun shot(const std::string& args) {
    ShotRun run;
    // Mesa keeps allocations for the life of the process: no leak report under the sanitizers.
    std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + SPOTFAKE_BINARY + "' shot " + args +
                          " 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.err.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Width and height from a PNG's header, or 0x0 when the file is not one.
std::pair<int, int> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return {0, 0};
    if (head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
    auto be = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    return {be(16), be(20)};
}

TEST(ShotRun, AStageIsDrawnAndAFailedLoadEndsCleanly) {
    test::TempDir dir;
    const fs::path picture = dir.path / "stage.png";
    ShotRun run = shot(quoted(picture) + " --stage forest:1 --screen 320x180 --first-frame-time --data-dir " +
                       quoted(dir.path / "data"));
    if (run.status == 2 && run.err.find("no GL context") != std::string::npos)
        GTEST_SKIP() << "this machine cannot render: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("first frame at "), std::string::npos) << run.err;
    EXPECT_EQ(pngSize(picture), std::make_pair(320, 180));

    const fs::path none = dir.path / "none.png";
    run = shot(quoted(none) + " --scene 'No Such Scene' --screen 320x180 --data-dir " + quoted(dir.path / "data"));
    EXPECT_EQ(run.status, 2) << "not a crash or an abort: " << run.err;
    EXPECT_FALSE(fs::exists(none));
}

}  // namespace
