#include "engine/ui/EventSystem.h"

namespace engine {

void EventSystem::process() {}

}  // namespace engine
