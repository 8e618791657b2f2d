// BoxCollider: an oriented box on an object, for ray casts. It follows the object's
// position, rotation and scale. A change to `enabled` is seen by ray casts from the next
// frame on, so every cast within one frame sees the same colliders: the first change in a
// frame keeps the flag as it stood when the frame began.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

class BoxCollider final : public Component {
    SPOTFAKE_TYPE(BoxCollider)
public:
    BoxCollider() = default;
    // A copy (an instantiated object) was not there at the frame's snapshot: it starts
    // with its own enabled flag.
    BoxCollider(const BoxCollider& other) : Component(other), center(other.center), size(other.size) {}

    glm::vec3 center{0};  // local
    glm::vec3 size{1};    // local

    // The enabled flag as this frame's ray casts see it: as it stood when the frame began,
    // or the current flag for a collider made or loaded since.
    bool enabledForQueries() const;
    void setEnabled(bool enabled) override;
    // Physics::beginFrame: the collider was in the scene as a frame began, so from now on
    // the frame's casts keep seeing its flag as it stood then.
    void markInScene() { inScene_ = true; }
    glm::vec3 worldCenter() const;

private:
    bool inScene_ = false;
    bool queryEnabled_ = true;
    long snapshotFrame_ = -1;  // the frame whose start queryEnabled_ is the flag of
};

}  // namespace engine
