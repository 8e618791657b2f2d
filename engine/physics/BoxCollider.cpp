#include "engine/physics/BoxCollider.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

namespace {
long currentFrame(const Component& c) { return c.attached() ? BoxCollider::frameOf(c.scene()) : -2; }
}  // namespace

long BoxCollider::frameOf(const Scene& scene) {
    return scene.hasEngine() ? scene.engine().time().frameCount : -2;
}

bool BoxCollider::enabledForQueries() const {
    return snapshotFrame_ == currentFrame(*this) ? queryEnabled_ : enabled();
}

void BoxCollider::snapshotEnabled() { snapshotEnabled(currentFrame(*this)); }

glm::vec3 BoxCollider::worldCenter() const { return transform().transformPoint(center); }

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    type.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

SPOTFAKE_REGISTER(BoxCollider)

}  // namespace engine
