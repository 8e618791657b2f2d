#include "Script/HomeAudio.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"

namespace {
// What the play scene writes when it left its music at volume 0.
constexpr int kPlayMuted = 3939;
// The menu music's volume when switched on; the same level the play scene caps its music at.
constexpr float kOnVolume = 0.4f;
}  // namespace

void HomeAudio::Start() {
    bgm = gameObject().getComponent<engine::AudioSource>();
    bgm.setLabel(engine::internLabel("bgm"));
    soundmute = engine().subsystem<engine::Prefs>().getInt("soundmute", 0) == kPlayMuted;
    // Unmuted, the music keeps the scene's volume and the icons their scene state.
    if (soundmute) {
        bgm->setVolume(0);
        btn.at(0)->setActive(true);
        btn.at(1)->setActive(false);
    }
}

void HomeAudio::BGM_on() {
    bgm->setVolume(kOnVolume);
    soundmute = false;
    btn.at(0)->setActive(false);
    btn.at(1)->setActive(true);
}

void HomeAudio::BGM_off() {
    bgm->setVolume(0);
    soundmute = true;
    btn.at(0)->setActive(true);
    btn.at(1)->setActive(false);
}

void HomeAudio::describe(engine::TypeBuilder<HomeAudio>& type) {
    type.field("bgm", &HomeAudio::bgm)
        .field("btn", &HomeAudio::btn)
        .field("soundmute", &HomeAudio::soundmute)
        .op("BGM_on", &HomeAudio::BGM_on)
        .op("BGM_off", &HomeAudio::BGM_off);
}

SPOTFAKE_REGISTER(HomeAudio)
