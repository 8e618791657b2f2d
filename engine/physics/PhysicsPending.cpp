// Placeholder until the physics module lands; removed with it.
#include "engine/physics/Physics.h"
namespace engine {
void Physics::beginFrame(Scene&) {}
void Physics::step(Scene&, float) {}
std::optional<RaycastHit> Physics::raycast(const Ray&, float) const { return std::nullopt; }
}  // namespace engine
