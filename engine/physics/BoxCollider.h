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
    glm::vec3 center{0};  // local
    glm::vec3 size{1};    // local

    // The enabled flag as this frame's ray casts see it.
    bool enabledForQueries() const { return queryEnabled_; }
    void snapshotEnabled() { queryEnabled_ = enabled(); }
    glm::vec3 worldCenter() const;

private:
    bool queryEnabled_ = true;
};

}  // namespace engine
