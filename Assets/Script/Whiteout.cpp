/*
 * Fades an image in to opaque while lowering a volume slider, both driven by the real time elapsed
 * since the script's own first frame; Start must record that moment before Update measures from
 * it.
 */
#include "Script/Whiteout.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

void Whiteout::Start() {
    back_white = gameObject().getComponent<engine::Image>();
    back_white.setLabel(engine::internLabel("back_white"));
    startTime = static_cast<float>(engine().time().realtimeSinceStartup);
}

void Whiteout::Update() {
    float elapsed = static_cast<float>(engine().time().realtimeSinceStartup) - startTime;
    // A duration of 0 fails this test at once, so the division is not reached and the image goes
    // straight to opaque. With 4 s, one second in gives alpha 0.25.
    if (elapsed < fadeDuration) {
        back_white->color.a = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
        // Per rendered frame, so the dip depends on the frame rate; the slider's range
        // stops it at its minimum.
        sound_slider->setValue(sound_slider->value() - 0.001f);
    } else {
        back_white->color.a = 1;
    }
}

void Whiteout::describe(engine::TypeBuilder<Whiteout>& type) {
    type.field("back_white", &Whiteout::back_white)
        .field("fadeDuration", &Whiteout::fadeDuration)
        .field("sound_slider", &Whiteout::sound_slider)
        .state("startTime", &Whiteout::startTime);
}

SPOTFAKE_REGISTER(Whiteout)
