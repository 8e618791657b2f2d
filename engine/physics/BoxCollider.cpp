#include "engine/physics/BoxCollider.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

namespace {
long currentFrame(const Component& c) {
    if (!c.attached() || !c.scene().hasEngine()) return -2;
    return c.engine().time().frameCount;
}
}  // namespace

bool BoxCollider::enabledForQueries() const {
    return snapshotFrame_ == currentFrame(*this) ? queryEnabled_ : enabled();
}

void BoxCollider::snapshotEnabled() {
    queryEnabled_ = enabled();
    snapshotFrame_ = currentFrame(*this);
}

glm::vec3 BoxCollider::worldCenter() const { return transform().transformPoint(center); }

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    type.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

SPOTFAKE_REGISTER(BoxCollider)

}  // namespace engine
