// Pairing the instances two cameras see alike, so that what both views show the same is
// drawn once and copied (glRenderer's shared views).
//
// Two cameras that agree (same rotation, projection and viewport size) draw an instance the
// same when its transform relative to its camera is the same and it looks the same: its mesh,
// faces and material (its `kind`) and its colours. The play screens show one diorama twice,
// differing in five objects, so nearly every instance of one view has its twin in the other.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

namespace engine {

struct ViewInstance {
    std::uint32_t kind = 0;  // instances of different kinds (mesh, faces, batch) never pair
    glm::mat4 toCamera{1};   // the camera's view matrix times the instance's model matrix
    std::array<float, 9> look{};  // colour, emission and lighting, vertex colour use: equal or not at all
    float radius = 0;        // the mesh's bounding radius about its origin, unscaled
};

// How far apart two transforms put any point of a mesh of `radius`: at most this many units.
float transformReach(const glm::mat4& a, const glm::mat4& b, float radius);

// Pairs each instance of `a` with one of `b` of the same kind and look whose transform puts
// every point of the mesh within `tolerance` units of where `a`'s does. An instance pairs
// once at most; of two candidates the first in `b` is taken. Pairs as (index in a, index in
// b), in the order of `a`.
std::vector<std::pair<int, int>> pairViewInstances(const std::vector<ViewInstance>& a, const std::vector<ViewInstance>& b,
                                                   float tolerance);

}  // namespace engine
