// UI_manager: the start fade. An overlay image fades from alpha 0.8 to transparent while
// the intro runs, and freezes where it stands once the stage is cleared.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Controls.h"

class GameManager;

class UI_manager : public engine::Behaviour {
    SPOTFAKE_TYPE(UI_manager)
public:
    engine::Ref<engine::Image> back_white;  // the image on this object, taken on the first frame
    engine::Ref<GameManager> manager;
    float fadeDuration = 4;  // seconds

    void Start() override;
    void Update() override;
};
