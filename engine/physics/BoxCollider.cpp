#include "engine/physics/BoxCollider.h"

#include "engine/core/Context.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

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

void BoxCollider::setEnabled(bool enabled) {
    // Until its first change in a frame, a collider's flag is the one it had as the frame
    // began; that change keeps it.
    const long frame = currentFrame(*this);
    if (inScene_ && snapshotFrame_ != frame) {
        queryEnabled_ = this->enabled();
        snapshotFrame_ = frame;
    }
    Component::setEnabled(enabled);
}

glm::vec3 BoxCollider::worldCenter() const { return transform().transformPoint(center); }

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    type.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

SPOTFAKE_REGISTER(BoxCollider)

}  // namespace engine
