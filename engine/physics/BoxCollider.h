// BoxCollider: an oriented box on an object, for ray casts. It follows the object's
// position, rotation and scale. A change to `enabled` is seen by ray casts from the next
// frame on, so every cast within one frame sees the same colliders.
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

    // The enabled flag as this frame's ray casts see it: as it stood at the frame's
    // snapshot, or the current flag for a collider made or loaded since.
    bool enabledForQueries() const;
    // Physics::beginFrame: records the enabled flag for this frame's casts.
    void snapshotEnabled();
    // The same, told the frame number (what snapshotEnabled reads from its engine).
    void snapshotEnabled(long frame) {
        queryEnabled_ = enabled();
        snapshotFrame_ = frame;
    }
    // The frame number snapshotEnabled records for a collider of this scene.
    static long frameOf(const Scene& scene);
    glm::vec3 worldCenter() const;

private:
    bool queryEnabled_ = true;
    long snapshotFrame_ = -1;  // the frame whose snapshot queryEnabled_ is
};

}  // namespace engine
