// End-to-end runs of the whole game from an empty data folder, as a new player plays it: the
// start scene opens the menu, a world's list starts stage 1, five stages are cleared one after
// the other, and the menu comes back with that world's list and badges; the music switched off
// in the menu carries into the play scene and back.
#include "engine/prefs/Prefs.h"
#include "support/GameRun.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

test::GameRun run(const std::string& scriptText, const fs::path& dataDir) { return test::runGame(scriptText, dataDir); }

std::vector<std::string> errorLines(const std::string& log) {
    std::vector<std::string> errors;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("\terror\t") != std::string::npos) errors.push_back(line);
    return errors;
}

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

const nlohmann::json* findObject(const nlohmann::json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

bool active(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* o = findObject(dump, path);
    EXPECT_TRUE(o) << "no object " << path;
    return o && (*o)["activeInHierarchy"].get<bool>();
}

nlohmann::json field(const nlohmann::json& dump, const std::string& path, const std::string& type,
                     const std::string& name) {
    if (const nlohmann::json* o = findObject(dump, path))
        for (auto& c : (*o)["components"])
            if (c["type"] == type) return c["fields"][name];
    ADD_FAILURE() << "no " << type << " on " << path;
    return nullptr;
}

// The scene file's component of `type`, searched through the object tree.
const nlohmann::json* findComponent(const nlohmann::json& objects, const std::string& type) {
    for (auto& o : objects) {
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c["type"] == type) return &c;
        if (o.contains("children"))
            if (auto* c = findComponent(o["children"], type)) return c;
    }
    return nullptr;
}

// The five differences of a stage as the true view shows them: the counterpart arrays of the
// fake-view picker name them by path.
std::vector<std::string> trueDifferences(const std::string& world, int stage) {
    bool forest = world == "forest";
    auto scene = readJson(fs::path(SPOTFAKE_SOURCE_ASSETS) / "Scenes" /
                          (forest ? "F_Stage1(Test).json" : "Sea_Stage(Test).json"));
    const nlohmann::json* picker = findComponent(scene["objects"], forest ? "boxmove" : "SeaRaycast");
    EXPECT_TRUE(picker);
    std::string key = forest ? "T_forest" + std::to_string(stage) : stage == 1 ? "T_sea" : "T_sea" + std::to_string(stage);
    return picker ? (*picker)[key].get<std::vector<std::string>>() : std::vector<std::string>{};
}

// Opens a world's list from the start menu, starts stage 1 and clears all five stages.
std::string playWholeWorld(const std::string& world, const fs::path& dumps) {
    std::string s = "wait 0.5\nclick Start Button\nwait 0.2\n";
    s += world == "forest" ? "click Forest Button\n" : "click Sea Button\n";
    s += "wait 0.2\ndump " + (dumps / "list.json").string() + "\n";
    s += world == "forest" ? "click Forest Stage 1 Button\n" : "click Sea Stage 1 Button\n";
    for (int stage = 1; stage <= 5; ++stage) {
        s += "wait 5\n";  // the intro
        for (auto& path : trueDifferences(world, stage)) s += "tap-object " + path + "\nwait 0.7\n";
        s += "wait 8\n";  // the clear sequence and the next load
    }
    s += "wait 0.5\ndump " + (dumps / "back.json").string() + "\n";
    return s;
}

struct WorldRun {
    const char* world;
    const char* key;        // "Forest" or "Sea": the menu's object names
    const char* clearKey;   // "f_clear" or "sea_clear"
    int clearBase;          // 10 or 20
};

void PrintTo(const WorldRun& w, std::ostream* os) { *os << w.world; }

class WholeWorld : public ::testing::TestWithParam<WorldRun> {};

TEST_P(WholeWorld, FromTheMenuThroughFiveStagesAndBackWithEveryBadge) {
    const WorldRun& w = GetParam();
    test::TempDir data;
    test::GameRun r = run(playWholeWorld(w.world, data.path), data.path);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(errorLines(r.log).empty()) << errorLines(r.log).front();

    const std::string key = w.key, list = "Canvas/" + key + " Stage List";
    auto opened = readJson(data.path / "list.json");
    EXPECT_EQ(opened["name"], "Select(Test)");
    EXPECT_TRUE(active(opened, list));
    EXPECT_FALSE(active(opened, list + "/" + key + " Stage 1 Button/" + key + " Badge 1"));

    auto back = readJson(data.path / "back.json");
    EXPECT_EQ(back["name"], "Select(Test)");
    EXPECT_TRUE(active(back, list));
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(active(back, list + "/" + key + " Stage " + std::to_string(k) + " Button/" + key + " Badge " +
                                     std::to_string(k)))
            << "badge " << k;
    EXPECT_TRUE(active(back, list + "/" + key + " All Clear Badge"));

    auto prefs = engine::Prefs(data.path).values();
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(prefs[std::string(w.clearKey) + "[" + std::to_string(k) + "]"], w.clearBase + k);
    for (int stage = 1; stage <= 5; ++stage)
        EXPECT_NE(r.log.find(std::string(w.world) == "forest" ? "F" + std::to_string(stage) + "クリア"
                                                              : "Sea_" + std::to_string(stage) + "クリア"),
                  std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Worlds, WholeWorld,
                         ::testing::Values(WorldRun{"forest", "Forest", "f_clear", 10},
                                           WorldRun{"sea", "Sea", "sea_clear", 20}),
                         [](const auto& info) { return std::string(info.param.world); });

TEST(StartScene, OpensTheMenuOnItsFirstFrame) {
    test::TempDir data;
    test::GameRun r = run("frames 2\ndump " + (data.path / "menu.json").string() + "\n", data.path);
    ASSERT_EQ(r.status, 0) << r.log;
    auto menu = readJson(data.path / "menu.json");
    EXPECT_EQ(menu["name"], "Select(Test)");
    EXPECT_TRUE(active(menu, "Canvas/Start Menu"));
    EXPECT_FALSE(active(menu, "Canvas/Forest Stage List"));
    // The services object came along from the start scene.
    EXPECT_TRUE(findObject(menu, "Services"));
    EXPECT_TRUE(errorLines(r.log).empty()) << errorLines(r.log).front();
}

// The music switched off in the menu starts the play scene silent, and the menu comes back
// with its music off.
TEST(MuteRoad, MenuMusicOffCarriesIntoPlayAndBack) {
    test::TempDir data;
    auto dump = [&](const char* name) { return "dump " + (data.path / name).string() + "\n"; };
    std::string s = "wait 0.5\nclick Music On Icon\nwait 0.1\nclick Start Button\nwait 0.1\nclick Forest Button\n"
                    "wait 0.1\nclick Forest Stage 1 Button\nwait 5\n" + dump("play.json") +
                    "click Home Open Button\nwait 1\nclick Home Confirm Button\nwait 0.5\n" + dump("menu.json");
    test::GameRun r = run(s, data.path);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(errorLines(r.log).empty()) << errorLines(r.log).front();

    auto play = readJson(data.path / "play.json");
    EXPECT_EQ(play["name"], "F_Stage1(Test)");
    EXPECT_EQ(field(play, "Play Music", "AudioSource", "volume").get<float>(), 0);
    EXPECT_EQ(field(play, "Canvas/Volume Slider", "Slider", "value").get<float>(), 0);
    EXPECT_TRUE(active(play, "Canvas/Sound Button/Sound Off Icon"));
    EXPECT_FALSE(active(play, "Canvas/Sound Button/Sound On Icon"));

    auto menu = readJson(data.path / "menu.json");
    EXPECT_EQ(menu["name"], "Select(Test)");
    EXPECT_EQ(field(menu, "GameManager", "AudioSource", "volume").get<float>(), 0);
    EXPECT_TRUE(active(menu, "Canvas/Music Switch/Music Off Icon"));
    EXPECT_FALSE(active(menu, "Canvas/Music Switch/Music On Icon"));
    // The home button reopened the forest list.
    EXPECT_TRUE(active(menu, "Canvas/Forest Stage List"));

    auto prefs = engine::Prefs(data.path).values();
    EXPECT_EQ(prefs["otomute"], 39);
    EXPECT_EQ(prefs["soundmute"], 3939);
}

}  // namespace
