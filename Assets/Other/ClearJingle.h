// ClearJingle: plays the clear jingle once, the moment the stage is cleared, at the volume
// the player set on the volume slider. Presentation only: it reads the play state and
// writes nothing but its own audio source.
#pragma once

#include "Script/GameManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Controls.h"

class ClearJingle : public engine::Behaviour {
    SPOTFAKE_TYPE(ClearJingle)
public:
    engine::Ref<engine::Slider> volumeSlider;  // the play scene's volume slider

private:
    engine::Ref<GameManager> manager;        // "GameManager", taken on the first frame
    engine::Ref<engine::AudioSource> jingle;  // the audio source on this object
    bool played = false;

public:
    void Start() override;
    void Update() override;
};
