/*
 * Keeps a list with at most one tween per transform: moveTo() adds or replaces an entry, and
 * advance() steps each by the frame time and drops those that ended.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace engine {

float easeOutQuad(float t) {
    // Clamped so a step past the end stays at 1; halfway, 0.5 gives 0.75.
    t = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - t) * (1.0f - t);
}

void Tweens::moveTo(Transform& transform, const glm::vec3& target, float duration) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.transform.get() == &transform; });
    // Ending here keeps zero durations out of the list, where advance() divides by them.
    if (duration <= 0) {
        transform.setPosition(target);
        return;
    }
    tweens_.push_back({Ref<Transform>(transform), transform.position(), target, duration, 0});
}

void Tweens::advance(float dt) {
    // A tween finished or dead this frame is removed after the pass.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = tweens_[i];
        Transform* transform = t.transform.get();
        if (!transform) continue;
        t.elapsed += dt;
        float k = easeOutQuad(t.elapsed / t.duration);
        // The last step sets the target itself, so no rounding error is left.
        transform->setPosition(t.elapsed >= t.duration ? t.to : t.from + (t.to - t.from) * k);
    }
    std::erase_if(tweens_, [](const Tween& t) { return !t.transform || t.elapsed >= t.duration; });
}

bool Tweens::moving(const Transform& transform) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return t.transform.get() == &transform; });
}

void Tweens::dropDead() {
    std::erase_if(tweens_, [](const Tween& t) { return !t.transform; });
}

}  // namespace engine
