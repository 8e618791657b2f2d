// The select scene built in code, as the scene files lay it out: the music switch on
// "GameManager" with the music source, the menu controller on an object of its own with the
// click source, the camera, the start menu, the world choice, the two stage lists and the
// badges. Everything starts as a designer would set it: start menu shown, the select screen
// and both lists hidden, stage badges hidden; the all-clear badges and both music icons
// start shown so a test sees the first frame hide them.
#pragma once

#include "PlayFixture.h"

#include "Script/BtnManager.h"
#include "Script/HomeAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Engine.h"

namespace gametest {

// A second of silence: long enough to be still playing when a test looks.
inline std::shared_ptr<engine::AudioClip> quietClip(const char* name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->samples.assign(44100, 0.0f);
    return clip;
}

// One-shots playing on `source`.
inline int oneShotsOn(engine::Engine& e, const engine::AudioSource& source) {
    int n = 0;
    for (auto& v : e.audio().voices())
        if (v.oneShot && v.source.get() == &source) ++n;
    return n;
}

inline const glm::vec4 kCameraStart{0.3f, 0.3f, 0.3f, 1};

struct MenuWorld {
    engine::Engine e;
    engine::Scene& s;
    HomeAudio* home = nullptr;
    engine::AudioSource* music = nullptr;
    BtnManager* bm = nullptr;
    engine::AudioSource* clickSource = nullptr;
    engine::Camera* camera = nullptr;
    std::vector<engine::GameObject*> fBadges, sBadges, menu, sample, icons;

    MenuWorld() : e(PlayWorld::config()), s(e.scene()) {
        s.setName(kSelect);
        engine::GameObject& gm = s.createObject("GameManager");
        home = &gm.addComponent<HomeAudio>();
        music = &gm.addComponent<engine::AudioSource>();
        music->clip = quietClip("music");
        music->setVolume(0.8f);
        for (int i = 0; i < 2; ++i) {
            icons.push_back(&object("icon" + std::to_string(i), true));
            home->btn.emplace_back(icons.back());
        }

        engine::GameObject& cam = s.createObject("Main Camera");
        camera = &cam.addComponent<engine::Camera>();
        camera->backgroundColor = kCameraStart;

        engine::GameObject& o = s.createObject("BtnManager");
        bm = &o.addComponent<BtnManager>();
        clickSource = &o.addComponent<engine::AudioSource>();
        clickSource->clip = quietClip("click");
        bm->camera = engine::Ref<engine::Camera>(camera);
        for (int i = 0; i < 7; ++i) {
            fBadges.push_back(&object("fclear" + std::to_string(i), i == 6));
            sBadges.push_back(&object("sclear" + std::to_string(i), i == 6));
            bm->fclear_I.emplace_back(fBadges.back());
            bm->sclear_I.emplace_back(sBadges.back());
        }
        const bool menuStart[3] = {true, false, true};
        for (int i = 0; i < 3; ++i) {
            menu.push_back(&object("menu" + std::to_string(i), menuStart[i]));
            bm->menu.emplace_back(menu.back());
        }
        for (int i = 0; i < 2; ++i) {
            sample.push_back(&object("sample" + std::to_string(i), false));
            bm->sample.emplace_back(sample.back());
        }
    }

    ~MenuWorld() {
        for (auto& l : e.log().history())
            if (l.kind == engine::LogKind::Error) ADD_FAILURE() << "error line: " << l.text;
    }

    void step() {
        e.frame(kFrame);
        e.input().beginFrame();
    }
    int key(const std::string& k) { return e.prefs().getInt(k, 0); }
    void store(const std::string& k, int v) { e.prefs().setInt(k, v); }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (auto& l : e.log().history())
            if (l.kind == engine::LogKind::Log) out.push_back(l.text);
        return out;
    }
    int countLine(const std::string& text) {
        auto all = lines();
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }
    // Calls a BtnManager operation by the name a scene binds it with.
    void call(const char* op) {
        const engine::OperationInfo* info = bm->typeInfo().operation(op);
        ASSERT_NE(info, nullptr) << op;
        info->call(*bm);
    }
    int clicks() { return oneShotsOn(e, *clickSource); }

    // Active states as a string of 0 and 1.
    static std::string shown(const std::vector<engine::GameObject*>& objects, std::size_t from = 0) {
        std::string out;
        for (std::size_t i = from; i < objects.size(); ++i) out += objects[i]->activeSelf() ? '1' : '0';
        return out;
    }

private:
    engine::GameObject& object(const std::string& name, bool active) {
        engine::GameObject& o = s.createObject(name);
        o.setActive(active);
        return o;
    }
};

}  // namespace gametest
