// The sprites: blended, unlit quads in the world, each view's in one call after its meshes.
#include "engine/render/glRenderer.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/glFont.h"
#include "engine/render/glImages.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using namespace glpass;


// Sprites are few and blended: gathered once a frame, then drawn by each camera in one
// batch after its meshes, farthest first, reading depth but not writing it.
void GlRenderer::collectSprites(Scene& scene) {
    sprites_.clear();
    for (SpriteRenderer* s : scene.componentsOfType<SpriteRenderer>()) {
        if (!s->isVisible()) continue;
        glm::vec4 color = clamp01(s->color);  // stored colours may exceed 1; drawn clamped
        if (color.a <= 0) continue;
        const glm::mat4 model = s->transform().localToWorld();
        WorldSprite w;
        w.centre = glm::vec3(model[3]);
        w.right = glm::vec3(model[0]) * s->size.x;
        w.up = glm::vec3(model[1]) * s->size.y;
        w.faceCamera = s->faceCamera;
        w.scale = glm::vec2(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1]))) * s->size;
        w.color = color;
        if (const GlImages::Region* r = images_->find(s->sprite)) {
            w.uv = {r->u0, r->v0, r->u1, r->v1};
        } else {
            w.uv = {images_->whiteU(), images_->whiteV(), images_->whiteU(), images_->whiteV()};
        }
        sprites_.push_back(w);
    }
}

void GlRenderer::drawSprites(Camera& camera, const glm::mat4& viewProj) {
    if (sprites_.empty()) return;
    const glm::vec3 camRight = camera.transform().right(), camUp = camera.transform().up();
    const glm::vec3 forward = camera.transform().forward();
    // Clip-space units per world unit along x and y (orthographic cameras).
    const float perUnitX = glm::length(glm::vec3(viewProj[0][0], viewProj[1][0], viewProj[2][0]));
    const float perUnitY = glm::length(glm::vec3(viewProj[0][1], viewProj[1][1], viewProj[2][1]));
    order_.clear();
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        const WorldSprite& w = sprites_[i];
        glm::vec4 clip = viewProj * glm::vec4(w.centre, 1);
        const float radius = std::max({w.scale.x, w.scale.y, glm::length(w.right), glm::length(w.up)});
        const bool outside = std::abs(clip.x) > 1 + radius * perUnitX || std::abs(clip.y) > 1 + radius * perUnitY;
        if (std::abs(clip.w - 1) < 1e-4f && outside) continue;  // perspective: draw, never guess
        order_.emplace_back(glm::dot(w.centre, forward), i);
    }
    if (order_.empty()) return;
    std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    quads_.clear();
    for (auto& [depth, i] : order_) {
        const WorldSprite& w = sprites_[i];
        glm::vec3 right = w.faceCamera ? camRight * w.scale.x : w.right;
        glm::vec3 up = w.faceCamera ? camUp * w.scale.y : w.up;
        glm::vec3 corner[4] = {w.centre - 0.5f * right - 0.5f * up, w.centre + 0.5f * right - 0.5f * up,
                               w.centre + 0.5f * right + 0.5f * up, w.centre - 0.5f * right + 0.5f * up};
        // (u0, v0) is the image's top-left, at the quad's top-left corner.
        const float uv[4][2] = {{w.uv.x, w.uv.w}, {w.uv.z, w.uv.w}, {w.uv.z, w.uv.y}, {w.uv.x, w.uv.y}};
        for (int k : {0, 1, 2, 0, 2, 3})
            quads_.insert(quads_.end(), {corner[k].x, corner[k].y, corner[k].z, uv[k][0], uv[k][1], w.color.r, w.color.g,
                                         w.color.b, w.color.a, 1.0f});
    }
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(imageProgram_);
    gl::UniformMatrix4fv(uImageProjection_, 1, GL_FALSE, glm::value_ptr(viewProj));
    bindTextures();
    flushQuads();
    gl::DepthMask(GL_TRUE);
}

void GlRenderer::bindTextures() {
    gl::ActiveTexture(GL_TEXTURE1);
    images_->upload();
    gl::ActiveTexture(GL_TEXTURE0);
    font_->upload();
    gl::BindTexture(GL_TEXTURE_2D, font_->texture());
}

}  // namespace engine
