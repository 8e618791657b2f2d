// The found objects' outlines, drawn before the objects themselves.
#include "engine/render/glRenderer.h"

#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"

namespace engine {

using namespace glpass;

// A highlight's outline: its mesh grown and drawn inside out, in two bands: a dark one
// outside a bright one, so the ring stands out on light ground and dark alike, beating with
// the pulse. It ignores depth, so it also shows where the ground or a prop stands in front.
// One call draws both: the level's instance buffer holds the `count` instances twice.
void GlRenderer::drawOutline(const Batch& b, const GpuMesh& level, int count) {
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::FrontFace(b.faces == Faces::FrontMirrored ? GL_CCW : GL_CW);  // the back faces, this time
    gl::Uniform1f(uOutline_, 1);
    const float inflate[2] = {0.36f + 0.12f * pulse_, 0.22f + 0.1f * pulse_};
    const glm::vec3 inner = glm::mix(glm::vec3(1.0f, 0.86f, 0.3f), glm::vec3(1.0f), pulse_);
    const float colors[6] = {0.16f, 0.07f, 0.03f, inner.r, inner.g, inner.b};
    gl::Uniform2fv(uInflate_, 1, inflate);
    gl::Uniform3fv(uOutlineColor_, 2, colors);
    gl::Uniform1i(uBandSplit_, count);
    gl::DrawElementsInstanced(GL_TRIANGLES, level.indexCount, GL_UNSIGNED_INT, nullptr, 2 * count);
    ++drawCalls_;
    gl::Uniform1f(uOutline_, 0);
    gl::FrontFace(b.faces == Faces::FrontMirrored ? GL_CW : GL_CCW);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
}

}  // namespace engine
