// The screen's fade: see-through solid rects over the whole screen at the end of the control
// layer (the start fade, the clear's whiteout) fold into every program that writes the screen.
// Blending toward a colour F by a is linear in what lies under it, c' = c * (1 - a) + F * a,
// and so is blending anything over it; so every colour written before it, the clear colour
// included, can be faded as it is written and the same picture comes out, with no pass over
// the whole screen (which costs a software rasterizer a read, a blend and a write of every
// pixel). Rects that something is drawn over are drawn as they are.
#include "engine/render/glRenderer.h"

#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"

#include <algorithm>

namespace engine {

using namespace glpass;

namespace {
constexpr std::size_t kQuad = 6 * kUiFloats;
}

glm::vec4 GlRenderer::takeScreenFade(std::vector<float>& quads, int width, int height) {
    // The trailing rects, last first; then composed in draw order.
    std::size_t count = quads.size() / kQuad, first = count;
    while (first > 0) {
        const float* v = &quads[(first - 1) * kQuad];
        const float* opposite = v + 2 * kUiFloats;
        const float alpha = v[8];
        const bool solid = v[9] == kSolidPage;
        const bool whole = std::min(v[0], opposite[0]) <= 0 && std::min(v[1], opposite[1]) <= 0 &&
                           std::max(v[0], opposite[0]) >= static_cast<float>(width) &&
                           std::max(v[1], opposite[1]) >= static_cast<float>(height);
        if (!solid || !whole || alpha <= 0 || alpha >= 1) break;
        --first;
    }
    glm::vec4 fade = kNoFade;
    for (std::size_t q = first; q < count; ++q) {
        const float* v = &quads[q * kQuad];
        const float a = v[8];
        fade = glm::vec4(glm::vec3(fade) * (1 - a) + glm::vec3(v[5], v[6], v[7]) * a, fade.a * (1 - a));
    }
    quads.resize(first * kQuad);
    return fade;
}

void GlRenderer::setFadeUniforms(const glm::vec4& fade) {
    for (auto [program, location] : {std::pair{meshProgram_, uMeshFade_}, std::pair{solidProgram_, uSolidFade_},
                                     std::pair{imageProgram_, uImageFade_}, std::pair{fontProgram_, uFontFade_}}) {
        gl::UseProgram(program);
        gl::Uniform4fv(location, 1, &fade.r);
    }
}

// Pixels copied from the layer's cache were drawn unfaded: the fade goes over them as one
// blended colour (no texture read), the rect the fades compose to.
void GlRenderer::fadeCopiedPixels(const std::vector<glm::ivec4>& boxes, int width, int height) {
    if (boxes.empty() || fade_ == kNoFade) return;
    const float a = 1 - fade_.a;
    const glm::vec4 color(glm::vec3(fade_) / a, a);
    std::vector<float> quads;
    for (const glm::ivec4& b : boxes)
        pushQuad(quads, static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z), static_cast<float>(b.w), 0,
                 0, 0, 0, color, kSolidPage);
    beginUiPass(width, height);
    gl::Enable(GL_BLEND);
    gl::UseProgram(solidProgram_);
    gl::Uniform4fv(uSolidFade_, 1, &kNoFade.r);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size() / kUiFloats));
    ++drawCalls_;
    gl::Uniform4fv(uSolidFade_, 1, &fade_.r);
}

}  // namespace engine
