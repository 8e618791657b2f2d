// Tweens: moves a transform's world position to a target over a duration, eased out
// (quadratic). A new tween on a transform replaces the one it had; a tween dies with its
// object, so a scene unload drops every tween of the scene.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

// The default easing: ease-out quadratic, f(t) = 1 - (1 - t)^2 for t in [0, 1].
float easeOutQuad(float t);

class Tweens {
public:
    void moveTo(Transform& transform, const glm::vec3& target, float duration);
    void advance(float dt);
    // Whether `transform` has a tween running.
    bool moving(const Transform& transform) const;
    std::size_t count() const { return tweens_.size(); }
    void dropDead();

private:
    struct Tween {
        Ref<Transform> transform;
        glm::vec3 from{0};
        glm::vec3 to{0};
        float duration = 0;
        float elapsed = 0;
    };
    std::vector<Tween> tweens_;
};

}  // namespace engine
