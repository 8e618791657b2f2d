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
// with any error builds nothing. A key given twice in one object, a number outside its
// field's range and objects nested deeper than kMaxObjectDepth are errors too.
#pragma once

#include "engine/core/LoadContext.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class Context;
class Scene;

// Objects nest at most this deep (a top-level object is at depth 1).
inline constexpr std::size_t kMaxObjectDepth = 100;

// Builds the file's objects into `staging` (not live: no hook runs). Returns the errors.
std::vector<LoadError> loadSceneFile(const std::filesystem::path& file, Scene& staging, Context& engine);
// As loadSceneFile, from the file's text as it was read.
std::vector<LoadError> loadSceneText(const std::string& text, const std::filesystem::path& file, Scene& staging,
                                     Context& engine);
std::vector<LoadError> loadSceneJson(const nlohmann::json& doc, const std::string& fileName, Scene& staging,
                                     Context& engine);

// A top-level section of scene files that a floor above this one defines and reads (the
// renderer's "materials"), registered at start-up; a file with a section nobody reads is refused.
using SceneSectionReader = void (*)(const nlohmann::json& section, LoadContext& ctx);
bool registerSceneSection(const std::string& key, SceneSectionReader read);

// A check that validate runs on what scene files name and a floor above reads (the renderer's
// images and font): on each scene that loaded without errors, then once with no scene. Made
// afresh for each validate, so it may keep what it has read.
using ValidateCheck = std::function<void(const Scene* scene, const std::filesystem::path& assetsDir,
                                         const std::string& fileName, std::vector<LoadError>& errors)>;
using ValidateCheckMaker = ValidateCheck (*)();
bool registerValidateCheck(ValidateCheckMaker make);
std::vector<ValidateCheckMaker>& validateCheckMakers();

// Why `name` cannot name a scene file in Scenes/ (a path separator, "..", an absolute
// path, nothing at all), or an empty string if it can.
std::string sceneNameProblem(const std::string& name);

// Checks every scene file of Assets/Scenes and the scene list; returns the errors.
std::vector<LoadError> validateScenes(Context& engine);

}  // namespace engine
