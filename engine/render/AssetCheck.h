// AssetCheck: the files a scene names besides models and sounds (which load with the scene):
// the images of its sprites and on-screen images, and the game's font. `validate` reads each
// one whole as the renderer would, so a missing or damaged file is found before a player
// meets it (in play, an image that fails draws as a plain quad and a damaged font gives way
// to the system font).
#pragma once

#include "engine/core/LoadContext.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Scene;

// Why `name` cannot name an image of the assets folder, or an empty string if it can (a
// path inside the folder: never absolute, never through "..").
std::string imageNameProblem(const std::string& name);

// The image names of `scene`'s sprites and on-screen images, templates included, each once,
// with the object and field naming it ("Canvas/Home: Image.sprite").
std::vector<std::pair<std::string, std::string>> imagesOf(const Scene& scene);

// Errors for each image of `scene` that cannot be drawn; `checked` keeps the names already
// read, so a shared image is read once for all scenes.
void checkSceneImages(const Scene& scene, const std::filesystem::path& assetsDir, const std::string& fileName,
                      std::set<std::string>& checked, std::vector<LoadError>& errors);

// An error if the game's font (Fonts/ui.ttf) is there and cannot be drawn.
void checkGameFont(const std::filesystem::path& assetsDir, std::vector<LoadError>& errors);

}  // namespace engine
