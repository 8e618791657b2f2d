// A damaged model met on the way from the menu into a stage: the stage is refused with an
// error naming the file, the game stays on the menu, the stage keys the button wrote are
// saved and every log line is there.
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;
using test::readFile;

namespace {

// The model with its first accessor's count set to 2^62 (its byte size wraps round 2^64).
void damageModel(const fs::path& file) {
    std::string bytes = readFile(file);
    std::uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, &bytes[12], 4);
    auto doc = nlohmann::json::parse(bytes.substr(20, jsonLength));
    doc["accessors"][0]["count"] = std::uint64_t{1} << 62;
    std::string text = doc.dump();
    while (text.size() % 4) text += ' ';
    const std::string rest = bytes.substr(20 + jsonLength);
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "glTF" << u32(2) << u32(static_cast<std::uint32_t>(20 + text.size() + rest.size()))
        << u32(static_cast<std::uint32_t>(text.size())) << "JSON" << text << rest;
}

TEST(DamagedAssetRun, AModelThatCannotLoadKeepsTheMenuAndLosesNothing) {
    test::TempDir assets, data;
    const fs::path source = SPOTFAKE_SOURCE_ASSETS;
    for (auto& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() == "Models")
            fs::copy(entry.path(), assets.path / "Models", fs::copy_options::recursive);
        else
            fs::create_directory_symlink(entry.path(), assets.path / entry.path().filename());
    }
    damageModel(assets.path / "Models" / "apple.glb");
    std::ofstream(data.path / "run.txt") << "wait 0.5\nclick Start Button\nwait 0.2\nclick Forest Button\nwait 0.2\n"
                                            "click Forest Stage 1 Button\nwait 1\n";
    const fs::path log = data.path / "run.log", store = data.path / "store";
    const std::string command = std::string("'") + SPOTFAKE_BINARY + "' sim '" + (data.path / "run.txt").string() +
                                "' --scene 'Select(Test)' --assets '" + assets.path.string() + "' --data-dir '" +
                                store.string() + "' --log '" + log.string() + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "the run crashed";
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    const std::string lines = readFile(log);
    EXPECT_NE(lines.find("\terror\tF_Stage1(Test).json: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("model apple.glb: mesh 0 primitive 0: accessor 0 reaches past the end of its buffer"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("\terror\tscene \"F_Stage1(Test)\" was not loaded: its file has errors"), std::string::npos);
    EXPECT_NE(readFile(store / "prefs.json").find("\"stage[1]\": 1"), std::string::npos) << readFile(store / "prefs.json");
}

}  // namespace
