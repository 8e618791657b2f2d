// FindFeedback: a short vibration on every find, where the device has one (Engine::vibrate).
// Presentation only: it reads the found count and writes nothing of the play state.
#pragma once

#include "Script/GameManager.h"

#include "engine/core/Behaviour.h"

class FindFeedback : public engine::Behaviour {
    SPOTFAKE_TYPE(FindFeedback)
public:
    int milliseconds = 40;

private:
    engine::Ref<GameManager> manager;  // "GameManager", taken on the first frame
    int seen = 0;                      // the count at the last frame

public:
    void Start() override;
    void Update() override;
};
