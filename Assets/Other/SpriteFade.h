// SpriteFade: a sprite that speaks once and gets out of the way. Over its lifetime its
// alpha falls from the sprite's own to 0 and its size grows by `grow` (a tap's ripple
// spreading out; a light particle fades with grow 1 and leaves its scale alone).
// Presentation only: it writes nothing but its own sprite and scale.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/render/Renderers.h"

#include <glm/glm.hpp>

class SpriteFade : public engine::Behaviour {
    SPOTFAKE_TYPE(SpriteFade)
public:
    float lifetime = 1;  // seconds to fade out
    float grow = 1;      // size at the end of the lifetime, times the size at the start

private:
    engine::Ref<engine::SpriteRenderer> sprite;  // the sprite on this object
    float age = 0;
    float startAlpha = 1;
    glm::vec3 startScale{1};

public:
    void Start() override;
    void Update() override;
};
