// The scene list: entries that would leave Scenes/ are refused by validate and by loads.
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "support/Recorder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Writes a scene list with one plain name and four that point outside Scenes/ or into a subfolder,
// then checks that both ways of reading it refuse the bad ones. validateScenes must return one
// message per bad entry, in list order and with its index, while loadSceneNow must return false,
// add nothing to the scene and log the reason. The plain name has to load afterwards, which shows
// that the refusals did no lasting harm.
TEST(SceneList, EntriesThatLeaveScenesAreRefusedByValidateAndByLoads) {
    test::TempDir assets;
    fs::create_directories(assets.path / "Scenes" / "sub");
    std::ofstream(assets.path / "Scenes" / "scenes.json") << R"js({"scenes": ["Good", "../Outside", "sub/Inner", "/tmp/Abs", ".."]})js";
    // The files behind two of the bad names really exist, so those loads fail because of the name
    // and not because a file is missing.
    for (auto file : {"Scenes/Good.json", "Outside.json", "Scenes/sub/Inner.json"}) {
        std::string name = fs::path(file).stem().string();
        std::ofstream(assets.path / file) << R"js({"name": ")js" + name + R"js(", "objects": [{"name": "o"}]})js";
    }
    engine::EngineConfig config;
    config.assetsDir = assets.path;
    engine::Engine e(config);
    std::vector<std::string> texts;
    for (auto& err : engine::validateScenes(e)) texts.push_back(err.text());
    const std::vector<std::string> expected = {
        R"(scenes.json: $.scenes[1]: expected the name of a scene file in Scenes/, found "../Outside" (a scene name holds no path separator))",
        R"(scenes.json: $.scenes[2]: expected the name of a scene file in Scenes/, found "sub/Inner" (a scene name holds no path separator))",
        R"(scenes.json: $.scenes[3]: expected the name of a scene file in Scenes/, found "/tmp/Abs" (a scene name is a name in Scenes/, not an absolute path))",
        R"(scenes.json: $.scenes[4]: expected the name of a scene file in Scenes/, found ".." (a scene name does not start with ".."))",
    };
    EXPECT_EQ(texts, expected);
    for (auto name : {"../Outside", "sub/Inner"}) {
        EXPECT_FALSE(e.loadSceneNow(name)) << name;
        EXPECT_EQ(e.scene().find("o"), nullptr) << name;
    }
    // The first error line belongs to the first refused load; validateScenes hands its findings
    // back without logging any ahead of it.
    EXPECT_EQ(test::errorLines(e).front(), R"(cannot load scene "../Outside": a scene name holds no path separator)");
    EXPECT_TRUE(e.loadSceneNow("Good"));
}

}  // namespace
