// End-to-end runs of the real game files, headless, as a player would play them: the five
// differences of a stage tapped in the views, the clear, and the advance 7.5 s later.
#include "engine/platform/Runner.h"
#include "support/GameRun.h"
#include "support/Recorder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = 0;
    std::vector<engine::LogLine> lines;
    std::map<std::string, std::int32_t> prefs;
};

RunResult play(const std::string& scriptText, const std::string& scene, const fs::path& dataDir) {
    test::GameRun run = test::runGame(scriptText, dataDir, scene);
    RunResult r;
    r.status = run.status;
    std::istringstream in(run.log);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string time, kind, text;
        std::getline(fields, time, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, text);
        r.lines.push_back({std::stod(time), kind == "error" ? engine::LogKind::Error
                                            : kind == "event" ? engine::LogKind::Event : engine::LogKind::Log, text});
    }
    r.prefs = engine::Prefs(dataDir).values();
    return r;
}

const engine::LogLine* find(const RunResult& r, const std::string& text) {
    for (auto& l : r.lines)
        if (l.text == text) return &l;
    return nullptr;
}

int count(const RunResult& r, const std::string& text) {
    return static_cast<int>(std::count_if(r.lines.begin(), r.lines.end(), [&](auto& l) { return l.text == text; }));
}

std::string counterText(const fs::path& dump) {
    std::ifstream in(dump);
    auto doc = nlohmann::json::parse(in);
    for (auto& o : doc["objects"])
        if (o["path"] == "Canvas/Count Text")
            for (auto& c : o["components"])
                if (c["type"] == "Text") return c["fields"]["text"];
    return "(no counter)";
}

struct StageRun {
    const char* name;
    const char* scene;
    int stage;
    // The five differences; "(True)" ones are tapped in the true view.
    std::vector<std::string> taps;
    const char* clearLine;
    const char* nextScene;
    std::map<std::string, std::int32_t> keys;  // expected in the store afterwards
};

// Test listings and failures name the run, not its bytes.
void PrintTo(const StageRun& run, std::ostream* out) { *out << run.name << " (" << run.scene << ", stage " << run.stage << ")"; }

class PlayRun : public ::testing::TestWithParam<StageRun> {};

TEST_P(PlayRun, FiveFindsClearTheStageAndTheGameMovesOn) {
    const StageRun& s = GetParam();
    test::TempDir data;
    std::string script;
    for (int k = 1; k <= 5; ++k) script += "prefs stage[" + std::to_string(k) + "] " + std::to_string(k == s.stage ? k : 0) + "\n";
    script += "wait 5\n";  // the intro: pickers in the forest wait for play to begin
    for (auto& name : s.taps) script += "tap-object " + name + "\nwait 0.6\n";
    script += "dump " + (data.path / "cleared.json").string() + "\n";
    script += "wait 7.5\ndump " + (data.path / "after.json").string() + "\n";
    RunResult r = play(script, s.scene, data.path);
    ASSERT_EQ(r.status, 0);
    for (auto& l : r.lines) EXPECT_NE(l.kind, engine::LogKind::Error) << l.text;

    EXPECT_EQ(counterText(data.path / "cleared.json"), "5/5");
    const engine::LogLine* clear = find(r, s.clearLine);
    const engine::LogLine* back = find(r, "Back");
    ASSERT_TRUE(clear && back);
    EXPECT_EQ(count(r, s.clearLine), 1);
    EXPECT_NEAR(back->time - clear->time, 7.5, 1.0 / 60 + 1e-6);
    // The next scene started: its first frame logs the play-scene event again.
    EXPECT_EQ(count(r, "プレイシーン開始"), std::string(s.nextScene) == s.scene ? 2 : 1);
    std::ifstream after(data.path / "after.json");
    EXPECT_EQ(nlohmann::json::parse(after)["name"], s.nextScene);
    for (auto& [key, value] : s.keys) {
        auto it = r.prefs.find(key);
        ASSERT_NE(it, r.prefs.end()) << key;
        EXPECT_EQ(it->second, value) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, PlayRun,
    ::testing::Values(
        StageRun{"Forest1", "F_Stage1(Test)", 1,
                 {"axe(Fake)", "banana(Fake)", "butterfly(True)", "pigeon(Fake)", "shovel(True)"},
                 "F1クリア", "F_Stage1(Test)",
                 {{"stage[1]", 0}, {"stage[2]", 2}, {"stage[3]", 0}, {"f_clear[1]", 11}, {"f_clear[0]", 10}}},
        StageRun{"Sea1", "Sea_Stage(Test)", 1,
                 {"cloud(Fake)", "swarm(True)", "seagull(Fake)", "sea-star(Fake)", "Treasure-chest(True)"},
                 "Sea_1クリア", "Sea_Stage(Test)",
                 {{"stage[1]", 0}, {"stage[2]", 2}, {"sea_clear[1]", 21}}},
        StageRun{"Forest5", "F_Stage1(Test)", 5,
                 {"Cactus(Fake)", "Face-stone(Fake)", "elephant(True)", "lotus(Fake)", "skull(True)"},
                 "F5クリア", "Select(Test)",
                 {{"stage[5]", 5}, {"f_clear[5]", 15}, {"f_clear[0]", 10}, {"sea_clear[0]", 0}}},
        StageRun{"Sea5", "Sea_Stage(Test)", 5,
                 {"Bluefish(Fake)", "goblet(True)", "khopesh(Fake)", "guidepost(True)", "Wheel(Fake)"},
                 "Sea_5クリア", "Select(Test)",
                 {{"stage[5]", 5}, {"sea_clear[5]", 25}, {"f_clear[0]", 0}, {"sea_clear[0]", 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

nlohmann::json readDump(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// A field of the first component of `type` on the object at `path` in a dump.
nlohmann::json field(const nlohmann::json& dump, const std::string& path, const std::string& type,
                     const std::string& name) {
    for (auto& o : dump["objects"])
        if (o["path"] == path)
            for (auto& c : o["components"])
                if (c["type"] == type) return c["fields"][name];
    ADD_FAILURE() << "no " << type << " on " << path;
    return nullptr;
}

// The on-screen buttons, keys and swipes reach both views' rigs and pan cameras through
// the runner, the event system and the scripts, and keep the two views in step.
TEST(PlayControls, ButtonsKeysAndSwipesMoveBothViewsTogether) {
    test::TempDir data;
    auto dump = [&](const char* name) { return "dump " + (data.path / name).string() + "\n"; };
    std::string script = "prefs stage[1] 1\nwait 5.5\n" + dump("start.json") +
                         "hold ZoomIn Button 1\n" + dump("zoomed.json") +
                         "key D 1\n" + dump("turned.json") +
                         "drag 480 300 700 300 0.3\nwait 0.5\n" + dump("panned.json") +
                         "click Reset Button\nwait 0.1\n";
    RunResult r = play(script, "F_Stage1(Test)", data.path);
    ASSERT_EQ(r.status, 0);
    for (auto& l : r.lines) EXPECT_NE(l.kind, engine::LogKind::Error) << l.text;
    const std::string fakeCam = "Camerabox(Fake)left/Main Camera", trueCam = "Camerabox(True)right/Main Camera(True)";

    auto start = readDump(data.path / "start.json");
    // The intro zoom-out at 2.3 a second reached the scene's opening size by the time play
    // began: the first zoom press starts from where the views already are.
    const float opening = field(start, "GameManager", "GameManager", "C_start_p");
    EXPECT_NEAR(field(start, fakeCam, "Camera", "orthographicSize").get<float>(), opening, 2.3 * 0.02);
    EXPECT_EQ(field(start, fakeCam, "Camera", "orthographicSize").get<float>(),
              field(start, trueCam, "Camera", "orthographicSize").get<float>());
    // Each pan camera rescales its own tap-effect template, so both views show the one-tap lag.
    EXPECT_NE(field(start, fakeCam, "boxmove", "cube"), field(start, trueCam, "boxmove", "cube"));

    auto zoomed = readDump(data.path / "zoomed.json");
    float size = field(zoomed, fakeCam, "Camera", "orthographicSize");
    // The first zoom step starts from the rig's opening size; then a fixed step a frame while held.
    EXPECT_NEAR(size, opening - 0.08 * 60, 0.2);
    EXPECT_EQ(size, field(zoomed, trueCam, "Camera", "orthographicSize").get<float>());

    auto turned = readDump(data.path / "turned.json");
    float angle = field(turned, "Camerabox(Fake)left", "spin1", "currentAngle");
    EXPECT_NEAR(angle, 15, 0.5);  // 15 degrees a second at normal speed
    EXPECT_EQ(angle, field(turned, "Camerabox(True)right", "spin1", "currentAngle").get<float>());

    auto panned = readDump(data.path / "panned.json");
    float limit = field(panned, fakeCam, "boxmove", "limit");
    EXPECT_GT(limit, 0);  // a swipe to the right pans right, and goes on after the release
    EXPECT_EQ(limit, field(panned, trueCam, "boxmove", "limit").get<float>());

    EXPECT_TRUE(find(r, "リセット"));
    EXPECT_EQ(count(r, "リセットボタン"), 1);
}

// A run is a pure function of the files, the store, the script and the seed: the same
// play of a stage twice writes the same log, line for line.
TEST(PlayDeterminism, TheSameRunTwiceWritesTheSameLog) {
    const std::string script = "prefs stage[1] 1\nwait 4.5\ntap-object axe(Fake)\ndrag 300 500 700 520 0.4\n"
                               "key D 0.7\ntap-object butterfly(True)\nwait 3\n";
    std::string logs[2];
    for (auto& log : logs) {
        test::TempDir data;
        ASSERT_EQ(play(script, "F_Stage1(Test)", data.path).status, 0);
        std::ifstream in(data.path / "run.log");
        log.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
}

// A long, seeded run of random taps, drags, pinches, wheel turns and keys over every stage of
// both worlds, buttons included: the game writes no error line whatever the player does.
TEST(RandomPlay, NothingThePlayerDoesGivesAnError) {
    std::mt19937 rng(20261223);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* keys[] = {"D", "A", "W", "S", "Q", "E", "Z", "Up", "Down", "R", "X"};
    for (const char* scene : {"F_Stage1(Test)", "Sea_Stage(Test)"}) {
        for (int stage = 1; stage <= 5; ++stage) {
            std::string script;
            for (int k = 1; k <= 5; ++k) script += "prefs stage[" + std::to_string(k) + "] " + std::to_string(k == stage ? k : 0) + "\n";
            for (int i = 0; i < 120; ++i) {
                int x = uniform(0, 1919), y = uniform(0, 1079);
                switch (uniform(0, 6)) {
                case 0: case 1: script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; break;
                case 2: script += "drag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(uniform(0, 1919)) + " " +
                                  std::to_string(uniform(0, 1079)) + " 0.2\n"; break;
                case 3: script += std::string("key ") + keys[uniform(0, 10)] + " 0.3\n"; break;
                case 4: script += "pinch 800 500 1100 500 " + std::to_string(uniform(-200, 200)) + " 0.2\n"; break;
                case 5: script += "scroll 0.1\n"; break;
                default: script += "wait 0.4\n"; break;
                }
            }
            test::TempDir data;
            RunResult r = play(script, scene, data.path);
            EXPECT_EQ(r.status, 0) << scene << " stage " << stage;
            for (auto& l : r.lines) EXPECT_NE(l.kind, engine::LogKind::Error) << scene << " stage " << stage << ": " << l.text;
        }
    }
}

// Every scene of the game loads and plays for some seconds, with taps and drags, and writes
// no error line.
TEST(EveryScene, LoadsAndPlaysWithoutErrors) {
    std::ifstream list(fs::path(SPOTFAKE_SOURCE_ASSETS) / "Scenes" / "scenes.json");
    auto names = nlohmann::json::parse(list)["scenes"];
    ASSERT_FALSE(names.empty());
    for (auto& name : names) {
        test::TempDir data;
        RunResult r = play("prefs stage[3] 3\nwait 4.5\ntap 480 540\ndrag 400 500 700 500 0.3\nwait 1\ntap 1440 540\n"
                           "key D 0.5\nkey W 0.5\nscroll 0.1\npause\nresume\nwait 2\n",
                           name.get<std::string>(), data.path);
        for (auto& l : r.lines) EXPECT_NE(l.kind, engine::LogKind::Error) << name << ": " << l.text;
    }
}

}  // namespace
