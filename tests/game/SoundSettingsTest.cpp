// Sound settings: the menu's music switch and the play scene's volume slider, its start
// when the stage was entered muted, the music cap, the indicators and the volume panel.
#include "MenuFixture.h"

#include "Script/Audiomanager.h"
#include "engine/runtime/Engine.h"
#include "support/Recorder.h"

using namespace gametest;

namespace {

// The play scene's sound set-up on a PlayWorld: music, the effect source that follows the
// slider, five effect groups with a few empty slots, the indicators and the panel.
struct Sound {
    Audiomanager* am = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* effect = nullptr;
    std::vector<engine::AudioSource*> groups[5];  // filled slots only
    engine::GameObject* panel = nullptr;
    engine::GameObject* on = nullptr;
    engine::GameObject* off = nullptr;

    explicit Sound(PlayWorld& w) {
        engine::Scene& s = w.s;
        engine::GameObject& o = s.createObject("Audiomanager");
        am = &o.addComponent<Audiomanager>();
        music = &s.createObject("BGM").addComponent<engine::AudioSource>();
        music->setVolume(0.3f);
        effect = &s.createObject("SE").addComponent<engine::AudioSource>();
        effect->setVolume(0.6f);
        am->bgm = {engine::Ref<engine::AudioSource>(music)};
        am->se = {engine::Ref<engine::AudioSource>(effect)};
        Audiomanager::Sources* arrays[5] = {&am->F1_se, &am->F2_se, &am->F3_se, &am->F4_se, &am->F5_se};
        for (int g = 0; g < 5; ++g) {
            EXPECT_EQ(arrays[g]->size(), 5u) << "five empty slots from the start";
            for (int i = 0; i < 5; ++i) {
                if ((i + g) % 2) continue;  // every other slot stays empty
                auto& src = s.createObject("F" + std::to_string(g + 1) + "_se" + std::to_string(i))
                                .addComponent<engine::AudioSource>();
                src.setVolume(0.7f);
                (*arrays[g])[i] = engine::Ref<engine::AudioSource>(&src);
                groups[g].push_back(&src);
            }
        }
        panel = &s.createObject("VolumePanel");
        panel->setActive(false);
        w.slider->gameObject().setActive(false);
        am->btn = engine::Ref<engine::GameObject>(panel);
        on = &s.createObject("SoundOn");
        off = &s.createObject("SoundOff");
        am->S_images = {engine::Ref<engine::GameObject>(on), engine::Ref<engine::GameObject>(off)};
        am->slider = engine::Ref<engine::Slider>(w.slider);
    }

    // Every filled group slot has this volume.
    void expectGroups(float volume) const {
        for (int g = 0; g < 5; ++g)
            for (auto* src : groups[g]) EXPECT_FLOAT_EQ(src->volume(), volume) << "group " << g + 1;
    }
    std::string indicators() const { return std::string(on->activeSelf() ? "on" : "") + (off->activeSelf() ? "off" : ""); }
};

}  // namespace

// "otomute" 39 drops the music and the slider, and with them se[0], whose listener was
// registered first; the groups, registered after, keep their volumes.
TEST(SoundSettings, StartEnteredMutedOrNot) {
    struct Case {
        const char* what;
        int otomute;  // 0: absent
        bool muted;
    };
    for (const Case& c : {Case{"absent", 0, false}, Case{"39", 39, true}, Case{"another value", 3939, false}}) {
        SCOPED_TRACE(c.what);
        PlayWorld w(World::Forest, 1, false);
        Sound snd(w);
        if (c.otomute) w.e.prefs().setInt("otomute", c.otomute);
        w.e.prefs().setInt("soundmute", c.muted ? 0 : 3939);  // the first fixed step rewrites it
        w.step();
        EXPECT_EQ(snd.am->otomute, c.muted);
        EXPECT_EQ(snd.am->move.get(), w.moveF);
        EXPECT_EQ(snd.am->moveT.get(), w.moveT);
        EXPECT_EQ(snd.am->manager.get(), w.gm);
        EXPECT_FLOAT_EQ(snd.music->volume(), c.muted ? 0.0f : 0.3f);
        EXPECT_FLOAT_EQ(w.slider->value(), c.muted ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(snd.effect->volume(), c.muted ? 0.0f : 0.6f);
        snd.expectGroups(0.7f);
        w.step();  // the first fixed step
        EXPECT_EQ(snd.indicators(), c.muted ? "off" : "on");
        EXPECT_EQ(w.key("soundmute"), c.muted ? 3939 : 0);

        // From now on every listener follows the slider.
        w.slider->setValue(0.25f);
        EXPECT_FLOAT_EQ(snd.music->volume(), 0.25f);
        EXPECT_FLOAT_EQ(snd.effect->volume(), 0.25f);
        snd.expectGroups(0.25f);
    }
}

// Only the music is capped, at the next fixed step; the effects follow the slider up.
TEST(SoundSettings, MusicCapAndIndicators) {
    PlayWorld w(World::Forest, 1, false);
    Sound snd(w);
    w.step();
    w.slider->setValue(0.9f);
    EXPECT_FLOAT_EQ(snd.music->volume(), 0.9f);
    w.frames(2);  // two frames hold at least one fixed step
    EXPECT_FLOAT_EQ(snd.music->volume(), 0.4f);
    EXPECT_FLOAT_EQ(snd.effect->volume(), 0.9f);
    snd.expectGroups(0.9f);
    EXPECT_FLOAT_EQ(w.slider->value(), 0.9f);

    snd.am->maxVolume = 0.2f;
    w.frames(2);
    EXPECT_FLOAT_EQ(snd.music->volume(), 0.2f) << "the cap is the field's";

    struct Case {
        float volume;
        const char* indicators;
        int soundmute;
    };
    for (const Case& c : {Case{0, "off", 3939}, Case{0.001f, "on", 0}, Case{0, "off", 3939}, Case{0.2f, "on", 0}}) {
        SCOPED_TRACE(c.volume);
        snd.music->setVolume(c.volume);
        w.frames(2);
        EXPECT_EQ(snd.indicators(), c.indicators);
        EXPECT_EQ(w.key("soundmute"), c.soundmute);
    }
}

TEST(SoundSettings, VolumePanelStopsThePanCameras) {
    PlayWorld w(World::Forest, 1, false);
    Sound snd(w);
    w.startPlay();
    ASSERT_TRUE(w.moveF->enabled() && w.moveT->enabled());

    snd.am->volumeOn();
    EXPECT_TRUE(w.slider->gameObject().activeSelf());
    EXPECT_TRUE(snd.panel->activeSelf());
    EXPECT_TRUE(w.moveF->isUI && w.moveT->isUI);
    EXPECT_FALSE(w.moveF->enabled() || w.moveT->enabled());
    EXPECT_TRUE(w.moveF->chill && w.moveT->chill);

    w.runFor(0.3);
    snd.am->volumeOff();
    EXPECT_FALSE(w.slider->gameObject().activeSelf());
    EXPECT_FALSE(snd.panel->activeSelf());
    EXPECT_FALSE(w.moveF->isUI || w.moveT->isUI);
    EXPECT_TRUE(w.moveF->enabled() && w.moveT->enabled());
    EXPECT_TRUE(w.moveF->chill && w.moveT->chill);

    // Each call scheduled its own clearing, 0.6 s after it.
    w.runFor(0.31);
    EXPECT_FALSE(w.moveF->chill || w.moveT->chill);
    w.moveF->chill = w.moveT->chill = true;
    w.runFor(0.3);
    EXPECT_FALSE(w.moveF->chill || w.moveT->chill);
}

// A listener that meets a missing source writes one error line and the others still run;
// a slider that outlives the script calls it no more.
TEST(SoundSettings, ListenersSurviveMissingSourcesAndTheirScript) {
    PlayWorld w(World::Forest, 1, false);
    w.expectErrors = true;
    Sound snd(w);
    w.step();
    w.s.destroy(snd.effect->gameObject());
    w.step();
    w.slider->setValue(0.2f);
    EXPECT_FLOAT_EQ(snd.music->volume(), 0.2f);
    snd.expectGroups(0.2f);
    auto errors = w.lines(engine::LogKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Audiomanager.effect listener"), std::string::npos) << errors[0];

    w.s.destroy(snd.am->gameObject());
    w.step();
    w.slider->setValue(0.3f);
    EXPECT_FLOAT_EQ(snd.music->volume(), 0.2f);
    EXPECT_EQ(w.lines(engine::LogKind::Error).size(), 1u);
}

// A scene that gives no music source plays on: one line naming the field, for all of 2 s
// of fixed steps and slider moves; the effects still follow the slider.
TEST(SoundSettings, NoMusicSourceIsSaidOnceNamingTheField) {
    PlayWorld w(World::Forest, 1, false);
    w.expectErrors = true;
    Sound snd(w);
    snd.am->bgm.clear();
    for (int i = 0; i < 120; ++i) w.step();
    w.slider->setValue(0.2f);
    w.step();
    EXPECT_FLOAT_EQ(snd.effect->volume(), 0.2f);
    auto errors = w.lines(engine::LogKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Audiomanager on \"Audiomanager\": bgm[0] (the music source) is not set"), std::string::npos)
        << errors[0];
}

TEST(SoundSettings, MenuMusicSwitch) {
    struct Case {
        const char* what;
        int soundmute;  // 0: absent
        bool muted;
    };
    for (const Case& c : {Case{"absent", 0, false}, Case{"3939", 3939, true}, Case{"39", 39, false}}) {
        SCOPED_TRACE(c.what);
        MenuWorld w;
        if (c.soundmute) w.store("soundmute", c.soundmute);
        w.step();
        EXPECT_EQ(w.home->bgm.get(), w.music);
        EXPECT_EQ(w.home->soundmute, c.muted);
        EXPECT_FLOAT_EQ(w.music->volume(), c.muted ? 0.0f : 0.8f);
        EXPECT_EQ(MenuWorld::shown(w.icons), c.muted ? "10" : "11") << "unmuted, the icons stay as the scene has them";
        EXPECT_EQ(w.key("soundmute"), c.soundmute) << "the menu never writes it";
    }

    MenuWorld w;
    w.store("soundmute", 3939);
    w.step();
    w.home->BGM_on();
    EXPECT_FLOAT_EQ(w.music->volume(), 0.4f);
    EXPECT_FALSE(w.home->soundmute);
    EXPECT_EQ(MenuWorld::shown(w.icons), "01");
    w.bm->F2_btn();
    EXPECT_FALSE(w.e.prefs().hasKey("otomute")) << "unmuted, a stage writes no mute";

    MenuWorld v;
    v.step();
    v.home->BGM_off();
    EXPECT_FLOAT_EQ(v.music->volume(), 0);
    EXPECT_TRUE(v.home->soundmute);
    EXPECT_EQ(MenuWorld::shown(v.icons), "10");
    v.home->BGM_on();
    v.home->BGM_off();
    v.bm->Sea3_btn();
    EXPECT_EQ(v.key("otomute"), 39);
    EXPECT_EQ(v.key("soundmute"), 0) << "the switch is held in memory only";
    EXPECT_FALSE(v.e.prefs().hasKey("soundmute"));
}

// Every field as a scene file names it; a group the file leaves out keeps its empty slots.
TEST(SoundSettings, AudiomanagerLoadsFromASceneFile) {
    engine::Engine e(PlayWorld::config());
    auto source = [](const char* name) {
        return nlohmann::json{{"name", name}, {"components", {{{"type", "AudioSource"}}}}};
    };
    nlohmann::json objects = {
        source("BGM"), source("SE"), source("Chime"),
        {{"name", "Slider"}, {"components", {{{"type", "Slider"}, {"value", 0.5}}}}},
        {{"name", "Panel"}}, {{"name", "On"}}, {{"name", "Off"}},
        {{"name", "Audio"},
         {"components",
          {{{"type", "Audiomanager"},
            {"bgm", {"BGM"}},
            {"se", {"SE"}},
            {"F1_se", {"Chime", nullptr}},
            {"btn", "Panel"},
            {"S_images", {"On", "Off"}},
            {"slider", "Slider"},
            {"maxVolume", 0.5}}}}}};
    test::adoptJson(e, {{"name", kForest}, {"objects", objects}});
    ASSERT_NE(e.scene().find("Audio"), nullptr);
    auto& am = *e.scene().find("Audio")->getComponent<Audiomanager>();
    EXPECT_EQ(am.bgm.at(0).get(), e.scene().find("BGM")->getComponent<engine::AudioSource>().get());
    EXPECT_EQ(am.F1_se.size(), 2u);
    EXPECT_EQ(am.F1_se[0].get(), e.scene().find("Chime")->getComponent<engine::AudioSource>().get());
    EXPECT_TRUE(am.F1_se[1].empty());
    EXPECT_EQ(am.F2_se.size(), 5u);
    EXPECT_EQ(am.btn.get(), e.scene().find("Panel"));
    EXPECT_EQ(am.S_images.at(1).get(), e.scene().find("Off"));
    EXPECT_EQ(am.slider.get(), e.scene().find("Slider")->getComponent<engine::Slider>().get());
    EXPECT_FLOAT_EQ(am.maxVolume, 0.5f);
    EXPECT_NE(am.typeInfo().operation("volumeOn"), nullptr);
    EXPECT_NE(am.typeInfo().operation("volumeOff"), nullptr);
}
