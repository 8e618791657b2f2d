// Placeholder symbols until the collider module lands; removed then.
#include "engine/physics/BoxCollider.h"
namespace engine {
glm::vec3 BoxCollider::worldCenter() const { return {}; }
}  // namespace engine
#include "engine/scene/TypeRegistry.h"
namespace engine {
void BoxCollider::describe(TypeBuilder<BoxCollider>&) {}
SPOTFAKE_REGISTER(BoxCollider)
}  // namespace engine
