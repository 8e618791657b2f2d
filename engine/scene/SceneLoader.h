// Scene files: Assets/Scenes/NAME.json.
//
//   { "name": "F_Stage1(Test)",
//     "materials": { "light_e": { "color": [1, 0.9, 0.2, 1], "emission": [0.8, 0.7, 0.1] } },
//     "objects": [ OBJECT, ... ],       // the scene, in scene order
//     "templates": [ OBJECT, ... ] }    // objects that scripts instantiate
//   OBJECT: { "name": "...", "tag": "Fake", "active": true,
//             "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],   (local)
//             "components": [ { "type": "BoxCollider", "enabled": true, FIELD: VALUE, ... } ],
//             "children": [ OBJECT, ... ] }
// A reference is an object path ("Camerabox(Fake)left/Main Camera"), a unique object name,
// {"template": "NAME"} or null; the field's type says what is fetched from the object.
// Every error names the file, the JSON path, what was expected and what was found; a file
// with any error builds nothing.
#pragma once

#include "engine/scene/LoadContext.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace engine {

class Engine;
class Scene;

// Builds the file's objects into `staging` (not live: no hook runs). Returns the errors.
std::vector<LoadError> loadSceneFile(const std::filesystem::path& file, Scene& staging, Engine& engine);
std::vector<LoadError> loadSceneJson(const nlohmann::json& doc, const std::string& fileName, Scene& staging,
                                     Engine& engine);

// Checks every scene file of Assets/Scenes and the scene list; returns the errors.
std::vector<LoadError> validateScenes(Engine& engine);

}  // namespace engine
