// Mesh: triangles on the CPU, for the renderer to upload, and its coarser levels of detail
// (Lod.h says which level is drawn). The primitives are built once and shared; each is
// about unit size, centred on the origin:
//   "box"      1 x 1 x 1
//   "sphere"   diameter 1
//   "cylinder" diameter 1, height 1 along Y
//   "cone"     base diameter 1 at y = -0.5, tip at y = +0.5
//   "plane"    10 x 10 on XZ, facing +Y
//   "quad"     1 x 1 on XY, facing -Z (towards a camera looking along +Z)
//   "disc"     diameter 1 on XZ, facing +Y
//   "tube"     the cylinder's side alone, open at both ends
//   "ring"     the cylinder's top and side, with a hole of 0.7 its diameter through the top
// Winding: triangles run counter-clockwise on screen when seen from the side they face,
// GL's default front face (see Camera.h: nothing is mirrored on the way to the screen). In
// the engine's left-handed coordinates that means cross(b - a, c - a) points against the
// normal.
#pragma once

#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>
#include <string>
#include <vector>

namespace engine {

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> vertexNormals;  // unit length, one per position; or none, with faceNormals
    // A flat-shaded mesh's normals, one per triangle (unit length): its vertex i is a corner of
    // triangle i / 3 alone, so one normal serves the three corners.
    std::vector<glm::vec3> faceNormals;
    std::vector<std::uint32_t> indices; // three per triangle
    // One per position, or none (white): RGBA, a byte a channel, as a model's file holds them
    // (kept for the whole run, four floats each took four times the room).
    std::vector<glm::u8vec4> colorBytes;
    // Coarser versions of the same shape: lods[k] is level k + 1 (see Lod.h); each level
    // departs from the shape by at most lodMaxError of its level.
    std::vector<Mesh> lods;

    // The normal of vertex i (up where the mesh has none).
    glm::vec3 normal(std::size_t i) const {
        if (!faceNormals.empty()) return i / 3 < faceNormals.size() ? faceNormals[i / 3] : glm::vec3(0, 1, 0);
        return i < vertexNormals.size() ? vertexNormals[i] : glm::vec3(0, 1, 0);
    }
    // The colour of vertex i, 0..1 (white where the mesh has none).
    glm::vec4 color(std::size_t i) const {
        return i < colorBytes.size() ? glm::vec4(colorBytes[i]) / 255.0f : glm::vec4(1);
    }
    int levelCount() const { return 1 + static_cast<int>(lods.size()); }
    const Mesh& level(int k) const { return k <= 0 || lods.empty() ? *this : lods[std::min<std::size_t>(k, lods.size()) - 1]; }
};

// A primitive by name, or nullptr for any other name. Safe from any thread.
const Mesh* meshByName(const std::string& name);
// The primitives' names.
const std::vector<std::string>& primitiveMeshNames();

}  // namespace engine
