// Whiteout: the clear fade. Enabled 4 s after a clear, it fades its image in to opaque and
// lowers the volume slider a little every frame while it fades. The script starts disabled.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Controls.h"

class Whiteout : public engine::Behaviour {
    SPOTFAKE_TYPE(Whiteout)
public:
    engine::Ref<engine::Image> back_white;     // the image on this object, taken on the first frame
    float fadeDuration = 0;                     // seconds; from the scene
    engine::Ref<engine::Slider> sound_slider;  // the play scene's volume slider

private:
    float startTime = 0;  // time since app start on the first frame

public:
    void Start() override;
    void Update() override;
};
