// Corners of a mesh that are one vertex in all but name (the same floats: a position and a
// lit colour) made one, the indices moved onto it: the software rasterizer shades a vertex
// once for all the triangles of a draw's stretch that index it, and sides that meet at an
// edge under one light often agree in colour.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// `vertices` holds `floatsPerVertex` floats a vertex; afterwards each distinct vertex once,
// in the order first used, and `indices` naming them. Returns how many vertices it spared.
std::size_t shareCorners(std::vector<float>& vertices, std::vector<std::uint32_t>& indices,
                         int floatsPerVertex);

}  // namespace engine
