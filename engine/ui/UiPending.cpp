// Placeholder until the controls module lands; removed with it.
#include "engine/ui/EventSystem.h"
namespace engine {
void EventSystem::process() {}
}  // namespace engine
