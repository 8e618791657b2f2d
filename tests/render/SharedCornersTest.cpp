// Corners shared: equal vertices become one, and every triangle still names the same floats.
#include "engine/render/SharedCorners.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The floats of each corner in index order: what a draw of the mesh reads.
std::vector<float> corners(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices,
                           int width) {
    // Vertex i covers the floats from i * width up to (i + 1) * width, so with a width of 3 index
    // 2 reads floats 6 to 8. Each index must be below the vertex count, or the range runs past the
    // end.
    std::vector<float> out;
    for (std::uint32_t i : indices)
        out.insert(out.end(), vertices.begin() + i * width, vertices.begin() + (i + 1) * width);
    return out;
}

using engine::shareCorners;

TEST(SharedCorners, EqualVerticesBecomeOneAndTheTrianglesStay) {
    struct Case {
        const char* what;
        std::vector<float> vertices;  // position (x, y) and a colour (r): three floats a vertex
        std::vector<std::uint32_t> indices;
        std::size_t wantVertices;
    };
    // In the first case the second triangle repeats (1, 0) and (0, 1) in the same colour, so six
    // vertices become four. 0.99999994f is the float just below 1, so that corner stays separate
    // and five are left: vertices are compared exactly, with no tolerance.
    const Case cases[] = {
        {"two triangles of one colour meeting at an edge, each with its own corners",
         {0, 0, 1, 1, 0, 1, 0, 1, 1, /**/ 1, 0, 1, 1, 1, 1, 0, 1, 1},
         {0, 1, 2, 3, 4, 5},
         4},
        {"the same edge in two colours: nothing shared",
         {0, 0, 1, 1, 0, 1, 0, 1, 1, /**/ 1, 0, 0.5f, 1, 1, 0.5f, 0, 1, 0.5f},
         {0, 1, 2, 3, 4, 5},
         6},
        {"colours a rounding apart stay apart",
         {0, 0, 1, 1, 0, 1, 0, 1, 1, /**/ 1, 0, 1, 1, 1, 1, 0, 1, 0.99999994f},
         {0, 1, 2, 3, 4, 5},
         5},
        {"already shared, indices out of order", {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}, {2, 0, 1, 1, 3, 2}, 4},
        {"a vertex no triangle uses is kept", {0, 0, 1, 1, 0, 1, 0, 1, 1, 5, 5, 5}, {0, 1, 2}, 4},
        {"nothing", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // shareCorners changes both vectors in place, so it works on copies and the originals
        // remain for comparison.
        std::vector<float> vertices = c.vertices;
        std::vector<std::uint32_t> indices = c.indices;
        const std::size_t spared = shareCorners(vertices, indices, 3);
        EXPECT_EQ(vertices.size(), c.wantVertices * 3);
        // The return value is the number of vertices removed, 6 - 4 = 2 in the first case.
        EXPECT_EQ(spared, c.vertices.size() / 3 - c.wantVertices);
        ASSERT_EQ(indices.size(), c.indices.size());
        // Has to come before the comparison, because corners() does not check its indices.
        for (std::uint32_t i : indices) ASSERT_LT(i, vertices.size() / 3);
        EXPECT_EQ(corners(vertices, indices, 3), corners(c.vertices, c.indices, 3));
    }
}

}  // namespace
