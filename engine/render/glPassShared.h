// What the GL renderer's pass files share: the layouts of their vertex streams, the depth
// ranges the views and the on-screen layer draw into, and two small helpers. Internal to
// engine/render/gl*: include it only from the renderer's own files.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <glm/glm.hpp>
#include <vector>

namespace engine::glpass {

constexpr int kVertexFloats = 10;    // position, normal, colour
constexpr int kInstanceFloats = 34;  // model, normal matrix, colour, emission + lit, vertex colour use
constexpr int kUiFloats = 10;        // position (x, y, z), uv, colour, page
constexpr float kSolidPage = 2;      // a quad's page: 0 the font atlas, 1 the images, 2 none
// The depth buffer's halves: the views draw into the far one and the on-screen layer orders
// its rects in the near one, so the layer needs no clear of its own.
constexpr float kWorldDepths[2] = {0.5f, 1.0f};
constexpr float kLayerDepths[2] = {0.0f, 0.5f};
// A fade of the screen as the programs apply it: a colour c is drawn as c * a + rgb.
inline const glm::vec4 kNoFade{0, 0, 0, 1};
inline glm::vec4 clamp01(const glm::vec4& c) { return glm::clamp(c, glm::vec4(0), glm::vec4(1)); }

// Page 0: the font atlas (text, solid rects); page 1: the image atlas.
inline void pushQuad(std::vector<float>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const glm::vec4& c, float page = 0) {
    // (u0, v0) at the top-left corner (x0, y1).
    const float v[4][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
    for (int i : {0, 1, 2, 0, 2, 3})
        out.insert(out.end(), {v[i][0], v[i][1], 0.0f, v[i][2], v[i][3], c.r, c.g, c.b, c.a, page});
}

// One float attribute of a vertex array: its location, its floats and where they start.
struct VertexAttr {
    unsigned location;
    int size;
    int offset;  // in floats
};
// Binds `vao` and fills its vertex and index buffers, each attribute pointed at its floats
// of `floatsPerVertex`; the array stays bound for attributes of other buffers (glViewPass.cpp).
void uploadIndexed(unsigned vao, unsigned vertexBuffer, unsigned indexBuffer, const std::vector<float>& vertices,
                   const std::vector<std::uint32_t>& indices, int floatsPerVertex,
                   std::initializer_list<VertexAttr> attrs);

// The clock the passes are timed by, in seconds.
inline double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine::glpass
