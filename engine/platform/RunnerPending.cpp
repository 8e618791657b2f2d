// Placeholder symbols until the camera, collider and controls modules land; removed then.
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
namespace engine {
glm::vec3 BoxCollider::worldCenter() const { return {}; }
std::vector<Camera*> Camera::allByDepth(Scene&) { return {}; }
glm::vec3 Camera::worldToScreenPoint(const glm::vec3&) const { return {}; }
bool Camera::viewportContains(const glm::vec2&) const { return false; }
std::optional<glm::vec2> EventSystem::controlCenter(const std::string&) const { return std::nullopt; }
}  // namespace engine
#include "engine/scene/TypeRegistry.h"
namespace engine {
void BoxCollider::describe(TypeBuilder<BoxCollider>&) {}
void Camera::describe(TypeBuilder<Camera>&) {}
SPOTFAKE_REGISTER(BoxCollider)
SPOTFAKE_REGISTER(Camera)
}  // namespace engine
