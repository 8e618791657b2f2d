// The stage select menu: the first frame from stored progress, the screens, the stage
// buttons with the music on and off, and the app hooks.
#include "MenuFixture.h"
#include "engine/runtime/Engine.h"
#include "support/Recorder.h"

#include <map>

using namespace gametest;

// Each case gets a world of its own, fills the store before the single step and then compares what
// that first frame left behind. The flags and badges are written as strings of 0 and 1 so a whole
// row can be compared at once.
TEST(Menu, FirstFrameFromStoredProgress) {
    struct Case {
        const char* what;
        std::map<std::string, int> stored;
        // Position in the string is the index in the vector. Index 0 is the reopen flag and 1 to 5
        // are the stages, so "101000" means reopen plus stage 2.
        const char* forest;   // f_clear flags 0..5
        const char* sea;      // sea_clear flags 0..5
        // Badge strings start at index 1, one later than the flag strings. Stage 3 therefore reads
        // "000100" as a flag and "001000" as a badge. The last character is badge 6, shown only
        // when all five stages of that world are cleared.
        const char* fBadges;  // fclear_I 1..6 shown
        const char* sBadges;  // sclear_I 1..6 shown
        const char* lists;    // sample 0, 1 shown
        bool choice;          // menu[2] shown
    };
    // A key counts only with its exact value: 10 plus the index for the forest, 20 plus the index
    // for the sea. So f_clear[3] holding 13 sets the flag, while 12 leaves it off. With both
    // reopen keys stored the lists end as "01", because the later sea step also hides the forest
    // list.
    const Case cases[] = {
        {"nothing stored", {}, "000000", "000000", "000000", "000000", "00", true},
        {"forest 3 cleared", {{"f_clear[3]", 13}}, "000100", "000000", "001000", "000000", "00", true},
        {"another key's value", {{"f_clear[3]", 12}, {"sea_clear[2]", 12}, {"f_clear[0]", 20}},
         "000000", "000000", "000000", "000000", "00", true},
        {"forest all cleared",
         {{"f_clear[1]", 11}, {"f_clear[2]", 12}, {"f_clear[3]", 13}, {"f_clear[4]", 14}, {"f_clear[5]", 15}},
         "011111", "000000", "111111", "000000", "00", true},
        {"forest four of five", {{"f_clear[1]", 11}, {"f_clear[2]", 12}, {"f_clear[3]", 13}, {"f_clear[5]", 15}},
         "011101", "000000", "111010", "000000", "00", true},
        {"sea all cleared",
         {{"sea_clear[1]", 21}, {"sea_clear[2]", 22}, {"sea_clear[3]", 23}, {"sea_clear[4]", 24}, {"sea_clear[5]", 25}},
         "000000", "011111", "000000", "111111", "00", true},
        {"reopen the forest", {{"f_clear[0]", 10}, {"f_clear[2]", 12}}, "101000", "000000", "010000", "000000", "10", false},
        {"reopen the sea", {{"sea_clear[0]", 20}}, "000000", "100000", "000000", "000000", "01", false},
        {"both reopen keys: the sea step runs second", {{"f_clear[0]", 10}, {"sea_clear[0]", 20}},
         "100000", "100000", "000000", "000000", "01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld w;
        w.bm->f_clear.assign(6, true);  // the scene's values do not count
        // The store must be filled before the step, since the first frame is what turns keys into
        // flags and badges.
        for (auto& [k, v] : c.stored) w.store(k, v);
        w.step();
        EXPECT_EQ(bits(w.bm->f_clear), c.forest);
        EXPECT_EQ(bits(w.bm->sea_clear), c.sea);
        EXPECT_EQ(MenuWorld::shown(w.fBadges, 1), c.fBadges);
        EXPECT_EQ(MenuWorld::shown(w.sBadges, 1), c.sBadges);
        EXPECT_EQ(MenuWorld::shown(w.sample), c.lists);
        EXPECT_EQ(w.menu[2]->activeSelf(), c.choice);
        // Clearing all of the forest logs this line once, while clearing all of the sea logs
        // nothing here. The std::string makes the comparison go by content; two char pointers
        // would be compared by address.
        EXPECT_EQ(w.countLine("1~5クリア"), c.forest == std::string("011111") ? 1 : 0);
        // The reopen leaves the start menu, the select screen and the camera as they were,
        // and the store as it was.
        EXPECT_EQ(MenuWorld::shown(w.menu, 0).substr(0, 2), "10");
        EXPECT_EQ(w.camera->backgroundColor, kCameraStart);
        // Reading the progress must not use it up: even the reopen keys keep their values until a
        // pause, resume or quit clears them.
        for (auto& [k, v] : c.stored) EXPECT_EQ(w.key(k), v) << k;
        // The fixture leaves both references unset, so the component has to find them itself by
        // the end of the first frame. The audio source must be the one on its own object, not the
        // music source on "GameManager".
        EXPECT_EQ(w.bm->homeAudio.get(), w.home);
        EXPECT_EQ(w.bm->audioSource.get(), w.clickSource);
    }
}

// Screens: which objects each operation shows and hides, the click, the colour and the line.
TEST(Menu, ScreensClicksAndBackground) {
    // One world serves all the steps, so each row starts from the state the row before it left.
    // Reordering rows changes what the later ones should expect.
    MenuWorld w;
    w.step();
    // The fixture sets neither colour field of the menu controller, so these are the values it has
    // when no scene supplies any.
    const glm::vec4 green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    struct Step {
        const char* op;
        const char* menu;    // menu 0..2 shown afterwards
        const char* lists;   // sample 0..1 shown afterwards
        glm::vec4 colour;
        int clicks;          // clicks so far
        const char* line;
    };
    // Opening a list and going back from one each add a click; stage_select_Set and Smenu_Set add
    // none. No frame runs between the calls, so earlier one-shots are still among the voices and
    // the count adds up to 4. The sixth row shows that stage_select_Set leaves an open list open,
    // whereas Seato_select_btn closes it.
    const Step steps[] = {
        {"stage_select_Set", "011", "00", kCameraStart, 0, "Stageセレクト"},
        {"Forest_Set", "010", "10", green, 1, "森open"},
        {"Ftoselect_btn", "011", "00", green, 2, "Stageセレクト"},  // the colour stays
        {"Sea_Set", "010", "01", blue, 3, "海open"},
        {"Smenu_Set", "100", "01", blue, 3, "スタートメニュー"},     // lists and choice left alone
        {"stage_select_Set", "011", "01", blue, 3, "Stageセレクト"},
        {"Seato_select_btn", "011", "00", blue, 4, "Stageセレクト"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.op);
        const std::size_t before = w.lines().size();
        w.call(st.op);
        EXPECT_EQ(MenuWorld::shown(w.menu), st.menu);
        EXPECT_EQ(MenuWorld::shown(w.sample), st.lists);
        EXPECT_EQ(w.camera->backgroundColor, st.colour);
        EXPECT_EQ(w.clicks(), st.clicks);
        // This has to stop the test on failure, because back() on an empty list of lines would be
        // undefined.
        ASSERT_EQ(w.lines().size(), before + 1);
        EXPECT_EQ(w.lines().back(), st.line);
    }
    EXPECT_EQ(oneShotsOn(w.e, *w.music), 0) << "the click plays through the menu's own source";
}

// Every stage button: its keys, its scene and its line, with the menu music on, off, and on
// over an earlier mute.
TEST(Menu, StageButtons) {
    // A null line means the button logs nothing of its own, as with the sea buttons.
    struct Button {
        const char* op;
        int stage;
        const char* scene;
        const char* line;
    };
    const Button buttons[] = {
        {"F1_btn", 1, kForest, "F1"}, {"F2_btn", 2, kForest, "F2"}, {"F3_btn", 3, kForest, "F3"},
        {"F4_btn", 4, kForest, "F4"}, {"F5_btn", 5, kForest, "F5"}, {"Sea_btn", 1, kSea, nullptr},
        {"Sea2_btn", 2, kSea, nullptr}, {"Sea3_btn", 3, kSea, nullptr}, {"Sea4_btn", 4, kSea, nullptr},
        {"Sea5_btn", 5, kSea, nullptr},
    };
    enum class Music { On, Off, OnAfterEarlierMute };
    for (const Button& b : buttons) {
        for (Music m : {Music::On, Music::Off, Music::OnAfterEarlierMute}) {
            SCOPED_TRACE(std::string(b.op) + " music " + std::to_string(static_cast<int>(m)));
            MenuWorld w;
            // All five keys start filled, so the check below proves that a button clears the other
            // four. After F3_btn only stage[3] still holds its 3 and the rest read 0.
            for (int n = 1; n <= 5; ++n) w.store("stage[" + std::to_string(n) + "]", n);
            // The mute left from earlier is stored before the first frame, but the music itself
            // stays on. The press must then keep the 39 and log no "myu-to".
            if (m == Music::OnAfterEarlierMute) w.store("otomute", 39);
            w.step();
            if (m == Music::Off) w.home->BGM_off();
            // Counted after BGM_off, so anything the switch itself logs stays out of the
            // comparison.
            const std::size_t before = w.lines().size();
            w.call(b.op);
            EXPECT_EQ(w.e.activeSceneName(), kSelect) << "the load waits for the end of the frame";
            for (int n = 1; n <= 5; ++n) EXPECT_EQ(w.key("stage[" + std::to_string(n) + "]"), n == b.stage ? n : 0);
            std::vector<std::string> expected;
            if (b.line) expected.push_back(b.line);
            // The mute line comes after the button's own line, and the vector comparison checks
            // that order too.
            if (m == Music::Off) expected.push_back("myu-to");
            auto all = w.lines();
            EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), expected);
            // With the music on and no earlier mute the key must be absent, not merely zero. key()
            // returns 0 in both cases and could not tell them apart.
            if (m == Music::On)
                EXPECT_FALSE(w.e.prefs().hasKey("otomute"));
            else
                EXPECT_EQ(w.key("otomute"), 39);
            EXPECT_EQ(w.clicks(), 0);
            w.step();
            EXPECT_EQ(w.e.activeSceneName(), b.scene);
        }
    }
}

TEST(Menu, PauseAndResumeClearTheReopenKeysAndSave) {
    // Both directions go through the same checks, since pausing and resuming must each clear and
    // save.
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        MenuWorld w;
        w.store("f_clear[0]", 10);
        w.store("sea_clear[0]", 20);
        w.store("f_clear[1]", 11);
        w.step();
        // Saving first gives a clean store, so any unsaved change seen later comes from the hook's
        // own writes.
        w.e.prefs().save();
        w.e.requestPause(paused);
        w.step();
        EXPECT_EQ(w.countLine("シーン選択で終了"), 1);
        EXPECT_EQ(w.key("f_clear[0]"), 0);
        EXPECT_EQ(w.key("sea_clear[0]"), 0);
        // Only the two reopen keys are cleared; stage progress has to survive a pause.
        EXPECT_EQ(w.key("f_clear[1]"), 11);
        EXPECT_FALSE(w.e.prefs().dirty()) << "the hook saves";
    }
}

TEST(Menu, QuitClearsTheReopenKeysWithoutSaving) {
    MenuWorld w;
    w.store("f_clear[0]", 10);
    w.store("sea_clear[0]", 20);
    w.step();
    w.e.prefs().save();
    // Called directly, without the engine's quit, so the unsaved state seen next is the work of
    // the hook alone.
    w.bm->OnApplicationQuit();
    EXPECT_TRUE(w.e.prefs().dirty()) << "no save of its own";
    EXPECT_EQ(w.key("f_clear[0]"), 0);
    EXPECT_EQ(w.key("sea_clear[0]"), 0);
    EXPECT_EQ(w.countLine("stop"), 1);

    MenuWorld q;  // the same through the engine's quit
    q.store("f_clear[0]", 10);
    q.step();
    q.e.requestQuit();
    q.step();
    EXPECT_EQ(q.countLine("stop"), 1);
    EXPECT_EQ(q.key("f_clear[0]"), 0);
}

// The menu as a scene file writes it: every field by its name, the controls bound to the
// operations by name, clicked with the pointer.
TEST(Menu, RunsFromASceneFile) {
    using nlohmann::json;
    // The same generated names serve as object names and as the entries of the reference fields,
    // so the two cannot drift apart.
    auto names = [](const char* prefix, int n) {
        json out = json::array();
        for (int i = 0; i < n; ++i) out.push_back(std::string(prefix) + std::to_string(i));
        return out;
    };
    json objects = json::array();
    // Here every badge starts hidden, unlike in the fixture, so a badge that shows later was shown
    // by the first frame.
    for (const char* prefix : {"fclear", "sclear"})
        for (auto& n : names(prefix, 7)) objects.push_back({{"name", n}, {"active", false}});
    for (auto& n : names("menu", 3)) objects.push_back({{"name", n}});
    for (auto& n : names("sample", 2)) objects.push_back({{"name", n}, {"active", false}});
    for (auto& n : names("icon", 2)) objects.push_back({{"name", n}});
    objects.push_back({{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}}}});
    objects.push_back({{"name", "GameManager"},
                       {"components",
                        {{{"type", "HomeAudio"}, {"btn", names("icon", 2)}},
                         {{"type", "AudioSource"}, {"clip", "synth:music"}, {"volume", 0.4}}}}});
    // The keys must match the names the component registers for its fields. The colours use 0.8
    // where the fixture's world shows 1, so the camera check below proves the file's value was
    // read.
    objects.push_back({{"name", "Menu"},
                       {"components",
                        {{{"type", "BtnManager"},
                          {"f_clear", json::array({false, false, false, false, false, false})},
                          {"sea_clear", json::array({false, false, false, false, false, false})},
                          {"camera", "Main Camera"},
                          {"backgroundColor", {0, 0, 0.8, 1}},
                          {"foregroundColor", {0, 0.8, 0, 1}},
                          {"fclear_I", names("fclear", 7)},
                          {"sclear_I", names("sclear", 7)},
                          {"menu", names("menu", 3)},
                          {"sample", names("sample", 2)},
                          {"texts", json::array()}},
                         {{"type", "AudioSource"}, {"clip", "synth:click"}}}}});
    // The rects are 100 wide and placed 300 apart, so a press at one centre cannot land on a
    // neighbour. onClick names the target object, the component type and the operation, which are
    // looked up by name.
    auto button = [](const char* name, float x, const char* target, const char* type, const char* op) {
        return json{{"name", name},
                    {"position", {x, 0, 0}},
                    {"components",
                     {{{"type", "RectTransform"}, {"sizeDelta", {100, 100}}},
                      {{"type", "Image"}},
                      {{"type", "Button"}, {"onClick", {{{"target", target}, {"component", type}, {"op", op}}}}}}}};
    };
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}}, {{"type", "RectTransform"}}}},
                       {"children",
                        {button("MuteBtn", -300, "GameManager", "HomeAudio", "BGM_off"),
                         button("ForestBtn", 0, "Menu", "BtnManager", "Forest_Set"),
                         button("F1", 300, "Menu", "BtnManager", "F1_btn")}}});

    engine::Engine e(PlayWorld::config());
    // Stored before the first frame, with the value 12 that stage 2 of the forest needs.
    e.prefs().setInt("f_clear[2]", 12);
    test::adoptJson(e, {{"name", kSelect}, {"objects", objects}});
    ASSERT_NE(e.scene().find("Menu"), nullptr);
    // A click takes two frames, one with the pointer down and one with it up at the same point.
    // beginFrame follows each frame, as in MenuWorld::step, so input from one frame does not carry
    // into the next.
    auto click = [&](const char* name) {
        glm::vec2 at = e.scene().find(std::string("Canvas/") + name)->getComponent<engine::RectTransform>()->screenCenter();
        e.input().setPointer(true, at);
        e.frame(kFrame);
        e.input().beginFrame();
        e.input().setPointer(false, at);
        e.frame(kFrame);
        e.input().beginFrame();
    };
    e.frame(kFrame);
    e.input().beginFrame();
    // findAny also returns inactive objects, which the hidden fclear6 needs.
    EXPECT_TRUE(e.scene().findAny("fclear2")->activeSelf());
    EXPECT_FALSE(e.scene().findAny("fclear6")->activeSelf());

    // Muting comes first so that the F1 press later finds the music off and stores 39 under
    // "otomute".
    click("MuteBtn");
    click("ForestBtn");
    EXPECT_TRUE(e.scene().findAny("sample0")->activeSelf());
    EXPECT_EQ(e.scene().find("Main Camera")->getComponent<engine::Camera>()->backgroundColor,
              glm::vec4(0, 0.8f, 0, 1));
    auto* menuSource = e.scene().find("Menu")->getComponent<engine::AudioSource>().get();
    // Checked before F1 loads the forest scene. The one click is from ForestBtn; the mute button
    // adds none to this source.
    EXPECT_EQ(oneShotsOn(e, *menuSource), 1);
    click("F1");
    EXPECT_EQ(e.activeSceneName(), kForest);
    // No stage key was stored in this test, so the 1 was written by the F1 press.
    EXPECT_EQ(e.prefs().getInt("stage[1]"), 1);
    EXPECT_EQ(e.prefs().getInt("otomute"), 39);
    EXPECT_EQ(test::errorLines(e), std::vector<std::string>{});
}
