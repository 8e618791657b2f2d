// Model: a model of Assets/Models, read from a glTF 2.0 binary file (NAME.glb), the format
// every 3D tool reads (tools/models makes them; an artist may replace one).
//
// A file's meshes are its levels of detail, in order: mesh 0 the full model, mesh i the
// coarser level i (tools/models names them NAME.lodI). Each primitive is a triangle list
// with POSITION (floats), NORMAL (floats; when absent each face is shaded flat with its own
// normal, as glTF asks), COLOR_0 (floats or normalised unsigned bytes or shorts, RGB or
// RGBA; white when absent) and optional indices; a mesh's primitives are joined.
// glTF is right-handed and the engine left-handed: Z is negated on loading, which keeps a
// model facing the way it faces in an editor and its triangles' front faces in front.
#pragma once

#include "engine/render/Mesh.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Model {
    std::string name;
    std::vector<Mesh> lods;  // level 0 first; never empty
    glm::vec3 boundsMin{0}, boundsMax{0};  // of level 0, model space
};

// Reads a model file. On any error returns nothing (no half-read model) and appends lines
// naming the file and what was wrong.
std::optional<Model> loadModel(const std::filesystem::path& file, std::vector<std::string>& errors);

// Assets/Models/NAME.glb, read once and kept (a bad or missing file is remembered as
// missing, with its errors given on the first call only). nullptr if there is none. A name
// is a file of Models/: one holding "/", "\" or ".." is refused.
const Model* modelByName(const std::filesystem::path& assetsDir, const std::string& name,
                         std::vector<std::string>* errors = nullptr);

}  // namespace engine
