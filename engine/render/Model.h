// Model: a small model of Assets/Models, built from primitive meshes. A file NAME.json
// lists its parts, each a primitive placed, turned, scaled and coloured in model space:
//   { "parts": [ { "mesh": "cylinder", "position": [0, 0.5, 0], "rotation": [0, 0, 0],
//                  "scale": [0.2, 1, 0.2], "color": [0.4, 0.25, 0.1, 1] }, ... ] }
// Only "mesh" is required; rotation is Euler degrees as in scene files.
#pragma once

#include "engine/render/Mesh.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ModelPart {
    std::string meshName;
    const Mesh* mesh = nullptr;
    glm::mat4 transform{1};  // part to model space
    glm::vec4 color{1, 1, 1, 1};
};

struct Model {
    std::string name;
    std::vector<ModelPart> parts;
};

// Reads a model file. On any error returns nothing and appends lines naming the file, the
// part and what was wrong.
std::optional<Model> loadModel(const std::filesystem::path& file, std::vector<std::string>& errors);

// Assets/Models/NAME.json, read once and kept (a bad or missing file is remembered as
// missing, with its errors given on the first call only). nullptr if there is none.
const Model* modelByName(const std::filesystem::path& assetsDir, const std::string& name,
                         std::vector<std::string>* errors = nullptr);

}  // namespace engine
