// The spotfake command line as a user meets it: help, refused options and arguments, play
// with no display, and the README's headless example run as written.
#include "support/FileText.h"
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;
using test::readFile;

namespace {

// The status stays -1 when the shell could not be started.
struct ShellRun {
    int status = -1;
    std::string out, err;
};

// Runs a shell command line; "$BIN" in it is the spotfake binary.
ShellRun shell(const std::string& commandLine, const fs::path& scratch) {
    // Each run in the same scratch folder overwrites this file, so its text must be taken before
    // the next run.
    fs::path err = scratch / "stderr.txt";
    // The parentheses make the redirection cover the whole command line, even one of several
    // lines; without them only the last command's errors would reach the file.
    std::string full = "BIN='" SPOTFAKE_BINARY "'; export BIN; (" + commandLine + ") 2>'" + err.string() + "'";
    ShellRun r;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    // Drains the output to its end before pclose, since a program that fills the pipe waits until
    // somebody reads it.
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) r.out.append(buffer.data(), n);
    int status = pclose(pipe);
    // A crash does not pass for one of the exit codes the tests expect: a program killed by a
    // signal reads as 128 plus the signal's number, such as 139, or as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose has waited for the shell, so the file is complete.
    r.err = readFile(err);
    return r;
}

TEST(CommandLine, HelpPrintsEveryCommandAndOptionToStandardOutput) {
    test::TempDir dir;
    for (const char* ask : {"--help", "help", "-h"}) {
        ShellRun r = shell(std::string("\"$BIN\" ") + ask, dir.path);
        EXPECT_EQ(r.status, 0) << ask;
        EXPECT_EQ(r.err, "") << ask;
        for (const char* word : {"play", "sim SCRIPT", "shot OUT.png", "validate", "prefs", "--scene", "--stage",
                                 "--data-dir", "--screen", "--fullscreen", "--log", "--dt", "--seed", "--script",
                                 "--assets", "help"})
            EXPECT_NE(r.out.find(word), std::string::npos) << ask << ": " << word;
        // The loop above would accept --stage anywhere in the help; this cuts out the one line
        // that begins the shot command and wants it there.
        auto shot = r.out.find("spotfake shot");
        ASSERT_NE(shot, std::string::npos);
        EXPECT_NE(r.out.substr(shot, r.out.find('\n', shot) - shot).find("--stage"), std::string::npos);
    }
}

TEST(CommandLine, BadArgumentsAreRefusedWithExit2) {
    test::TempDir dir;
    // A script that runs, so that a refusal can come only from the argument under test.
    std::ofstream(dir.path / "ok.txt") << "frames 1\n";
    const std::string script = "'" + (dir.path / "ok.txt").string() + "'";
    const std::string data = " --data-dir '" + (dir.path / "data").string() + "'";
    struct Case {
        std::string args;
        std::string error;
    };
    // 18446744073709551616 is 2^64, one past the largest seed, and must not wrap to 0, nor -1 to
    // the largest. 0x1p-6 is 0.015625, a step within the range, so it is refused for its form
    // alone; 1e-300 is a valid number too small for a float.
    const Case cases[] = {
        {"sim '" + dir.path.string() + "'", "cannot read the script " + dir.path.string() + " (it is a directory)"},
        {"sim " + script + " --seed -1", "--seed expects a whole number from 0 to 18446744073709551615; found \"-1\""},
        {"sim " + script + " --seed 18446744073709551616", "--seed expects a whole number from 0 to 18446744073709551615; found \"18446744073709551616\""},
        {"sim " + script + " --seed 0x10", "--seed expects a whole number from 0 to 18446744073709551615; found \"0x10\""},
        {"sim " + script + " --dt 0x1p-6", "--dt expects seconds per frame from 0.0001 to 1, e.g. 0.0166667; found \"0x1p-6\""},
        {"sim " + script + " --dt 1e-7", "--dt expects seconds per frame from 0.0001 to 1, e.g. 0.0166667; found \"1e-7\""},
        {"sim " + script + " --dt 1e-300", "--dt expects seconds per frame from 0.0001 to 1, e.g. 0.0166667; found \"1e-300\""},
    };
    for (const auto& c : cases) {
        ShellRun r = shell("\"$BIN\" " + c.args + data, dir.path);
        EXPECT_EQ(r.status, 2) << c.args;
        // Only the first line is compared, so more help may follow it; with no line break, find
        // gives npos and the whole text is taken.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "spotfake: " + c.error) << c.args;
    }
    // 2^64 - 1 is the largest seed allowed, one below the refused one.
    EXPECT_EQ(shell("\"$BIN\" sim " + script + " --seed 18446744073709551615" + data, dir.path).status, 0);
}

TEST(CommandLine, ValidateAndSimRefuseADeeplyNestedSceneWithoutCrashing) {
    test::TempDir assets;
    fs::create_directories(assets.path / "Scenes");
    std::ofstream(assets.path / "Scenes" / "scenes.json") << R"js({"scenes": ["Deep"]})js";
    std::string deep = R"js({"name": "Deep", "objects": [)js";
    // Each round opens an object and an array, so the file nests about 40000 deep, far over the
    // limit of 256. A reader that called itself for each level without a limit could run out of
    // stack.
    for (int i = 0; i < 20000; ++i) deep += R"js({"name": "n", "children": [)js";
    for (int i = 0; i < 20000; ++i) deep += "]}";
    // The loop closed the 20000 children; this closes the scene's own object list and the scene.
    std::ofstream(assets.path / "Scenes" / "Deep.json") << deep << "]}";
    std::ofstream(assets.path / "run.txt") << "frames 1\n";
    const std::string where = " --assets '" + assets.path.string() + "'";

    ShellRun validate = shell("\"$BIN\" validate" + where, assets.path);
    // Errors found by validate exit with 1, while sim, which cannot start on such a scene, exits
    // with 2.
    EXPECT_EQ(validate.status, 1);
    EXPECT_NE(validate.out.find("Deep.json: $.objects[0].children"), std::string::npos);
    EXPECT_NE(validate.out.find(": expected JSON nested at most 256 deep, found deeper\n"), std::string::npos);

    ShellRun sim = shell("\"$BIN\" sim '" + (assets.path / "run.txt").string() + "'" + where + " --data-dir '" +
                             (assets.path / "data").string() + "'",
                         assets.path);
    EXPECT_EQ(sim.status, 2);
    EXPECT_NE(sim.out.find("\terror\tscene \"Deep\" was not loaded: its file has errors"), std::string::npos) << sim.out;
}

// validate reads every file the scenes name as the game would: images and the font as well as
// scenes, models and sounds; a damaged one is an error naming it, never a crash.
TEST(CommandLine, ValidateReadsEveryAssetTheScenesName) {
    test::TempDir assets;
    const fs::path source = SPOTFAKE_SOURCE_ASSETS;
    for (const char* dir : {"Scenes", "Images", "Fonts", "Sounds"})
        fs::copy(source / dir, assets.path / dir, fs::copy_options::recursive);
    // Models are only linked, so nothing may be written below this folder: it would change the
    // source assets. The folders the test damages are copies.
    fs::create_directory_symlink(source / "Models", assets.path / "Models");
    const std::string where = " --assets '" + assets.path.string() + "'";
    ShellRun whole = shell("\"$BIN\" validate" + where, assets.path);
    // The untouched copy must pass first, or the failures below would prove nothing about the
    // damage.
    ASSERT_EQ(whole.status, 0) << whole.out;

    fs::remove(assets.path / "Images" / "world_forest.png");
    std::ofstream(assets.path / "Fonts" / "ui.ttf", std::ios::trunc) << "7 bytes";
    ShellRun damaged = shell("\"$BIN\" validate" + where, assets.path);
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.out.find("found \"Images/world_forest.png\""), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.out.find("Fonts/ui.ttf: $: expected a TrueType font that can be drawn"), std::string::npos)
        << damaged.out;

    {
        // Opening for both reading and writing keeps the file's contents, so just one byte changes
        // and the rest of the sound stays as it was.
        std::fstream click(assets.path / "Sounds" / "click.ogg", std::ios::in | std::ios::out | std::ios::binary);
        click.seekp(106);
        click.put(20);  // the comment header's vendor length
    }
    // The image is still missing and the font still broken, so the exit status alone would not
    // show that the sound was noticed; the message does.
    ShellRun sound = shell("\"$BIN\" validate" + where, assets.path);
    EXPECT_EQ(sound.status, 1);
    EXPECT_NE(sound.out.find("expected a sound clip that loads (click.ogg: "), std::string::npos) << sound.out;
}

TEST(CommandLine, PlayWithNoDisplaySaysSoAndFails) {
    test::TempDir dir;
    // With the display variables removed, opening a window should fail at once. If the game ran on
    // instead, timeout would stop it after 60 seconds and exit with 124, not 2.
    ShellRun r = shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 \"$BIN\" play --data-dir '" +
                      (dir.path / "data").string() + "'",
                  dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("spotfake: no display to open the window on"), std::string::npos) << r.err;
}

// The README's fenced shell examples that run spotfake, as written, with /tmp/ moved into
// a scratch folder.
TEST(CommandLine, TheReadmesHeadlessExampleRunsAsWritten) {
    std::string readme = readFile(fs::path(SPOTFAKE_SOURCE_ASSETS).parent_path() / "README.md");
    std::vector<std::string> blocks;
    for (std::size_t at = 0; (at = readme.find("```sh\n", at)) != std::string::npos;) {
        // Steps over the six characters of the opening fence, so the block starts at its first
        // command.
        at += 6;
        std::size_t end = readme.find("```", at);
        std::string block = readme.substr(at, end - at);
        if (block.find("./build/spotfake") != std::string::npos) blocks.push_back(block);
        at = end + 3;
    }
    ASSERT_FALSE(blocks.empty()) << "README.md has no example that runs ./build/spotfake";
    // Taken by value, since the replacements below edit it.
    for (std::string block : blocks) {
        test::TempDir dir;
        auto replaceAll = [&](const std::string& from, const std::string& to) {
            // Going on after the inserted text matters when the scratch folder is itself under
            // /tmp/: the new path contains the old one and would be replaced again without end.
            for (std::size_t at = 0; (at = block.find(from, at)) != std::string::npos; at += to.size())
                block.replace(at, from.size(), to);
        };
        replaceAll("/tmp/", dir.path.string() + "/");
        replaceAll("./build/spotfake", "\"$BIN\"");
        // With set -e the block stops at its first failing command; otherwise the status would be
        // that of the last one only.
        ShellRun r = shell("set -e\n" + block, dir.path);
        EXPECT_EQ(r.status, 0) << block << r.err;
        EXPECT_EQ(r.err, "") << block;
        // A run can log an error and still exit with 0, so the log is searched as well.
        EXPECT_EQ(r.out.find("\terror\t"), std::string::npos) << r.out;
        // The example clears forest stage 1: its badge is stored and stage 2 is next.
        if (block.find("clear-forest-1") != std::string::npos) {
            EXPECT_NE(r.out.find("F1クリア"), std::string::npos);
            EXPECT_NE(r.out.find("stage[2]=2\n"), std::string::npos) << r.out;
            EXPECT_TRUE(fs::exists(dir.path / "after.json"));
        }
    }
}

}  // namespace
