/*
 * Fades and scales a sprite from baselines taken in Start. Update works both out from the total
 * age each frame instead of adding steps, so the result depends on elapsed time, not on the number
 * of frames.
 */
#include "Other/SpriteFade.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

void SpriteFade::Start() {
    sprite = gameObject().getComponent<engine::SpriteRenderer>();
    if (!sprite) return;
    startAlpha = sprite->color.a;
    startScale = transform().localScale();
}

void SpriteFade::Update() {
    if (!sprite) return;
    age += engine().time().deltaTime;
    // A lifetime of 0 or less counts as already over, which also avoids the division.
    const float t = lifetime > 0 ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
    // Eased out: quick at first, then a gentle tail.
    const float eased = 1 - (1 - t) * (1 - t);
    // Halfway, eased is 0.75: a quarter of the alpha is left, and grow 3 gives 2.5 times the size.
    sprite->color.a = startAlpha * (1 - eased);
    if (grow != 1) transform().setLocalScale(startScale * (1 + (grow - 1) * eased));
}

void SpriteFade::describe(engine::TypeBuilder<SpriteFade>& type) {
    type.field("lifetime", &SpriteFade::lifetime)
        .field("grow", &SpriteFade::grow)
        .state("sprite", &SpriteFade::sprite)
        .state("age", &SpriteFade::age)
        .state("startAlpha", &SpriteFade::startAlpha)
        .state("startScale", &SpriteFade::startScale);
}

SPOTFAKE_REGISTER(SpriteFade)
