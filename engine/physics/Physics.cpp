#include "engine/physics/Physics.h"

namespace engine {

void Physics::beginFrame(Scene&) {}
void Physics::step(Scene&, float) {}

}  // namespace engine
