// Live reload: a scene file changed under a running headless engine loads again with the
// store kept; a broken change keeps the running scene and says so once.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "engine/runtime/Engine.h"
#include "engine/platform/SceneWatcher.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Watched : ::testing::Test {
    test::TempDir assets;
    fs::path file;
    void SetUp() override {
        fs::create_directories(assets.path / "Scenes");
        std::ofstream(assets.path / "Scenes" / "scenes.json") << R"js({"scenes": ["Dice"]})js";
        file = assets.path / "Scenes" / "Dice.json";
        write(
            R"js({"name": "Dice", "objects": [{"name": "first", "components": [{"type": "Dice", "every": 0.25}]}]})js");
    }
    // Writes the file and moves its time on, as a save a moment later would.
    void write(const std::string& text) {
        std::ofstream(file, std::ios::trunc) << text;
        static int tick = 0;
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(++tick));
    }
    static int errors(engine::Engine& e) { return static_cast<int>(test::errorLines(e).size()); }
};

TEST_F(Watched, AChangedFileReloadsAndABrokenOneKeepsTheRunningScene) {
    engine::EngineConfig config;
    config.assetsDir = assets.path;
    engine::Engine e(config);
    ASSERT_TRUE(e.loadSceneNow("Dice"));
    engine::SceneWatcher watcher;
    EXPECT_FALSE(watcher.poll(e));  // the first look only notes the file
    e.prefs().setInt("stage[1]", 3);
    e.frame(1.0 / 60);
    EXPECT_FALSE(watcher.poll(e));

    write(
        R"js({"name": "Dice", "objects": [{"name": "second", "components": [{"type": "Dice", "every": 0.5}]}]})js");
    EXPECT_TRUE(watcher.poll(e));
    EXPECT_EQ(e.scene().findAny("first"), nullptr);
    EXPECT_NE(e.scene().findAny("second"), nullptr);
    EXPECT_EQ(e.prefs().getInt("stage[1]"), 3);
    EXPECT_EQ(errors(e), 0);

    write(R"js({"name": "Dice", "objects": [{"name": "third", "components": [{"type": "NoSuchType"}]}]})js");
    EXPECT_FALSE(watcher.poll(e));
    for (int i = 0; i < 5; ++i) {
        e.frame(1.0 / 60);
        EXPECT_FALSE(watcher.poll(e));
    }
    EXPECT_NE(e.scene().findAny("second"), nullptr);
    EXPECT_EQ(e.scene().findAny("third"), nullptr);
    ASSERT_EQ(errors(e), 1);
    EXPECT_NE(test::errorLines(e)[0].find("scene \"Dice\" was not reloaded: "), std::string::npos);
    EXPECT_NE(test::errorLines(e)[0].find("NoSuchType"), std::string::npos) << test::errorLines(e)[0];
    EXPECT_EQ(watcher.error(), test::errorLines(e)[0]);  // on show until mended

    write("{ not json");
    EXPECT_FALSE(watcher.poll(e));
    EXPECT_EQ(errors(e), 2);  // a new broken save says so once more

    write(R"js({"name": "Dice", "objects": [{"name": "fourth", "components": []}]})js");
    EXPECT_TRUE(watcher.poll(e));
    EXPECT_NE(e.scene().findAny("fourth"), nullptr);
    EXPECT_TRUE(watcher.error().empty());
}

}  // namespace

namespace {

// Saves that keep coming while the game polls between frames (an editor saving by renaming
// a new file in): every reload loads a save no reload loaded before, and the last save is
// what runs at the end.
TEST_F(Watched, EachSaveReloadsOnceWhileSavesKeepComing) {
    engine::EngineConfig config;
    config.assetsDir = assets.path;
    engine::Engine e(config);
    ASSERT_TRUE(e.loadSceneNow("Dice"));
    engine::SceneWatcher watcher;
    watcher.poll(e);
    constexpr int kSaves = 60;
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int i = 1; i <= kSaves; ++i) {
            const fs::path temporary = assets.path / "Scenes" / ".Dice.json.swp";
            std::ofstream(temporary, std::ios::trunc)
                << R"js({"name": "Dice", "objects": [{"name": "v)js" << i << R"js("}]})js";
            fs::rename(temporary, file);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    std::vector<std::string> loaded;
    auto poll = [&] {
        if (watcher.poll(e)) loaded.push_back(e.scene().roots().at(0)->name());
    };
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !done && std::chrono::steady_clock::now() < deadline;)
        poll();
    editor.join();
    poll();
    ASSERT_FALSE(loaded.empty());
    std::set<std::string> distinct(loaded.begin(), loaded.end());
    EXPECT_EQ(distinct.size(), loaded.size()) << "a save was reloaded twice";
    EXPECT_EQ(loaded.back(), "v" + std::to_string(kSaves));
    EXPECT_EQ(errors(e), 0);
    int lines = 0;
    for (const auto& line : e.log().history()) lines += line.text.find("reloaded from its file") != std::string::npos;
    EXPECT_EQ(lines, static_cast<int>(loaded.size())) << "one line a reload";
}

}  // namespace
