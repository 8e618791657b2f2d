// The dump: the running scene as JSON, for tests and bug reports: its name and time, and
// each object's path, active state, tag, world position and components with their
// registered fields.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {

class Context;
class GameObject;

nlohmann::json dumpScene(Context& engine);
nlohmann::json dumpObject(const GameObject& object);

}  // namespace engine
