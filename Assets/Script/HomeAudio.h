// HomeAudio: the menu's music switch. Two icon buttons turn the menu music on and off; the
// switch lives in memory only, and a stage button carries it into play (BtnManager). The
// menu starts muted when the last play scene left its music at volume 0.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

#include <vector>

class HomeAudio : public engine::Behaviour {
    SPOTFAKE_TYPE(HomeAudio)
public:
    engine::Ref<engine::AudioSource> bgm;              // the menu music, taken on the first frame
    std::vector<engine::Ref<engine::GameObject>> btn;  // [0] shown while muted, [1] while playing
    bool soundmute = false;                            // the menu music is switched off

    void Start() override;
    void BGM_on();
    void BGM_off();
};
