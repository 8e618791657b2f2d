// The attribution SDK key, given as a setting, connects the client from the start scene and
// is never written anywhere in the clear: not in the log, the output, a dump or any file of
// the data folder.
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kKey = "sk-live-7f3a9c21e5d04b8899aa";

// Runs the game binary headless; returns what it printed on stdout and stderr.
std::string runBinary(const std::string& env, const fs::path& dataDir, const std::string& scriptText) {
    fs::path script = dataDir / "script.txt";
    std::ofstream(script) << scriptText;
    std::string command = env + " " + SPOTFAKE_BINARY + std::string(" sim '") + script.string() + "' --data-dir '" +
                          dataDir.string() + "' 2>&1";
    std::string output;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p)) output.append(buffer.data(), n);
    ::pclose(p);
    return output;
}

std::string everyFile(const fs::path& dir) {
    std::string all;
    for (auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

TEST(AttributionRun, ConnectsFromTheStartSceneAndIsWrittenNowhere) {
    test::TempDir data;
    std::string output = runBinary("SPOTFAKE_ATTRIBUTION_KEY='" + kKey + "'", data.path,
                                   "wait 1\npause\nresume\nwait 0.5\ndump " + (data.path / "dump.json").string() +
                                       "\nquit\n");
    EXPECT_EQ(output.find(kKey), std::string::npos) << output;
    EXPECT_EQ(everyFile(data.path).find(kKey), std::string::npos);
    // Connected once, on the start scene's first frame: the resume later, in the menu, finds
    // no connector (it unloaded with the start scene) and reloads nothing.
    std::ifstream connections(data.path / "attribution.jsonl");
    int lines = 0;
    for (std::string line; std::getline(connections, line);) ++lines;
    EXPECT_EQ(lines, 1) << output;
    EXPECT_EQ(output.find("\terror\t"), std::string::npos) << output;
}

TEST(AttributionRun, ABrokenSettingsFileGetsOneErrorThatDoesNotEchoIt) {
    test::TempDir data;
    std::ofstream(data.path / "settings.json") << "{\"attribution_key\": \"" << kKey << "\", oops";
    std::string output = runBinary("env -u SPOTFAKE_ATTRIBUTION_KEY", data.path, "wait 0.5\n");
    EXPECT_EQ(output.find(kKey), std::string::npos) << output;
    std::istringstream lines(output);
    int errors = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("\terror\t") != std::string::npos && line.find("settings.json") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1) << output;
}

}  // namespace
