// The props that stand still, each view's merged into one mesh: a diorama is some forty
// props of one or two instances each, and the software rasterizer pays for every draw call
// (its set-up and vertex buffers) about what it pays for a prop's triangles. An opaque,
// plainly lit instance that has not changed for a few frames (transform, mesh, level of
// detail, colour) is baked into its view's merged mesh in world space, each vertex already
// lit by the scene's light, and the merged mesh is drawn in one call, props nearest first
// and the backdrops after them, by a program that only places a vertex and fades its
// colour: llvmpipe shades vertices on the calling thread, where the mesh program's thirteen
// attributes and its lighting cost every frame. Anything that moves, fades, glows or is
// found is drawn as before; a change to what the merged mesh holds, or to the light (each
// stage turns the sun), rebuilds it once the new state has held for a frame. Picking works
// on the scene's objects and never sees any of this.
#include "engine/render/glRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/render/SharedCorners.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using namespace glpass;

namespace {

// Frames an instance must stay unchanged before it is merged: an animated prop never is.
constexpr int kStillFrames = 2;
// Fewer merged draw calls saved than this, and the view is drawn as before.
constexpr int kMinMergedDraws = 4;
// More instances in a view than this, and it is drawn as before.
constexpr std::size_t kMaxStill = 1024;
// A merged vertex: world position, lit colour (rgb) and alpha.
constexpr int kLitVertexFloats = 7;

bool plainlyLit(const float* f) {
    // Emission none, lit, opaque: its colour is the lit one and nothing else.
    return f[28] >= 1.0f && f[29] == 0 && f[30] == 0 && f[31] == 0 && f[32] == 1.0f;
}

}  // namespace

void GlRenderer::mergeStill(const View& view, List list) {
    merged_ = nullptr;
    if (!mergeStill_) return;
    // A view of many instances is drawn as before: its batches are already many instances a
    // call, and keeping track of each would cost more than the calls spared.
    std::size_t seenCount = 0;
    for (const Batch& b : batches_) seenCount += b.lists[list].size();
    if (seenCount > kMaxStill) return;
    MergedView& mv = mergedViews_[view.camera];
    mv.frame = renderFrame_;
    // Which instances are still, in draw order: props nearest first, then the backdrops.
    candidates_.clear();
    for (std::size_t bi = 0; bi < batches_.size(); ++bi) {
        Batch& b = batches_[bi];
        if (b.blended || b.highlight || b.faces != Faces::Front) continue;
        for (const Seen& s : b.lists[list]) {
            const float* f = b.instances.data() + static_cast<std::size_t>(s.index) * kInstanceFloats;
            if (!plainlyLit(f)) continue;
            const GpuMesh* level = &b.mesh->level(s.level);
            StillState& st = mv.still[b.owners[static_cast<std::size_t>(s.index)]];
            if (st.level != level || std::memcmp(st.instance.data(), f, sizeof(float) * kInstanceFloats) != 0) {
                st.level = level;
                std::memcpy(st.instance.data(), f, sizeof(float) * kInstanceFloats);
                st.frames = 0;
            }
            st.seen = mv.frame;
            if (++st.frames <= kStillFrames) continue;
            candidates_.push_back({bi, s});
        }
    }
    // Forget what this view no longer draws (a scene loaded over, a prop hidden).
    std::erase_if(mv.still, [&](const auto& kv) { return kv.second.seen != mv.frame; });
    std::stable_sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        const Seen &x = a.seen, &y = b.seen;
        return x.backdrop != y.backdrop ? y.backdrop : x.backdrop ? x.depth < y.depth : x.near < y.near;
    });
    signature_.clear();
    for (const Candidate& c : candidates_) {
        const Batch& b = batches_[c.batch];
        signature_.push_back(b.owners[static_cast<std::size_t>(c.seen.index)]);
        signature_.push_back(&b.mesh->level(c.seen.level));
    }
    // Draw calls the merge spares: one per batch and level it takes instances from.
    drawKeys_.clear();
    for (const Candidate& c : candidates_) drawKeys_.emplace_back(c.batch, c.seen.level);
    std::sort(drawKeys_.begin(), drawKeys_.end());
    const auto spared = std::unique(drawKeys_.begin(), drawKeys_.end()) - drawKeys_.begin();
    if (spared < kMinMergedDraws) {
        mv.pending.clear();
        return;
    }
    // The light the vertices are lit by: a new one is built for once it has held for a frame
    // (a light that turns every frame leaves the view unmerged, drawn right).
    const SunLight light = frameLight();
    const bool lightHeld = light == mv.lastLight;
    mv.lastLight = light;
    if (signature_ != mv.built || light != mv.builtLight) {
        // A new set is built once it has held for a frame, so a frame that changes it (a zoom
        // switching a prop's level) does not pay for a rebuild each time.
        if (signature_ != mv.pending || !lightHeld) {
            mv.pending = signature_;
            return;
        }
        buildMerged(mv, light);
        mv.built = signature_;
        mv.builtLight = light;
    }
    if (!mv.mesh) return;
    // The merged instances leave their batches' lists.
    for (Batch& b : batches_) b.part.clear();
    std::vector<char>& take = mergedTake_;
    for (std::size_t bi = 0; bi < batches_.size(); ++bi) {
        Batch& b = batches_[bi];
        auto& seen = b.lists[list];
        if (seen.empty()) continue;
        take.assign(static_cast<std::size_t>(b.count), 0);
        bool any = false;
        for (const Candidate& c : candidates_)
            if (c.batch == bi) take[static_cast<std::size_t>(c.seen.index)] = any = true;
        if (any)
            std::erase_if(seen, [&](const Seen& s) { return take[static_cast<std::size_t>(s.index)] != 0; });
    }
    mv.viewProj = view.viewProj;
    merged_ = &mv;
    mergedList_ = list;
}

// The candidates' vertices in world space, each with its colour lit, as one mesh.
void GlRenderer::buildMerged(MergedView& mv, const SunLight& light) {
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    for (const Candidate& c : candidates_) {
        const Batch& b = batches_[c.batch];
        const GpuMesh& level = b.mesh->level(c.seen.level);
        const float* f = b.instances.data() + static_cast<std::size_t>(c.seen.index) * kInstanceFloats;
        const glm::mat4 model = glm::make_mat4(f);
        const glm::mat3 normal = glm::make_mat3(f + 16);
        const glm::vec4 color = glm::make_vec4(f + 25);
        const bool useVertexColor = f[33] > 0.5f;
        const auto first = static_cast<std::uint32_t>(vertices.size() / kLitVertexFloats);
        const Mesh& m = *level.source;
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            const glm::vec3 p = glm::vec3(model * glm::vec4(m.positions[i], 1));
            const glm::vec3 n = glm::normalize(normal * m.normal(i));
            const glm::vec4 vc = m.color(i);
            const glm::vec4 base = color * (useVertexColor ? vc : glm::vec4(1));
            const glm::vec3 lit = light.lit(glm::vec3(base), n);
            vertices.insert(vertices.end(), {p.x, p.y, p.z, lit.r, lit.g, lit.b, base.a});
        }
        for (std::uint32_t index : m.indices) indices.push_back(first + index);
    }
    if (mv.mesh) {
        freeMesh(*mv.mesh);
        delete mv.mesh;
        mv.mesh = nullptr;
    }
    if (indices.empty()) return;
    shareCorners(vertices, indices, kLitVertexFloats);
    mv.mesh = makeLitMesh(vertices, indices);
}

// A mesh of lit vertices (position, colour) for the plain program.
GlRenderer::GpuMesh* GlRenderer::makeLitMesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices) {
    auto* m = new GpuMesh;
    m->indexCount = static_cast<int>(indices.size());
    gl::GenVertexArrays(1, &m->vao);
    gl::GenBuffers(1, &m->vertexBuffer);
    gl::GenBuffers(1, &m->indexBuffer);
    uploadIndexed(m->vao, m->vertexBuffer, m->indexBuffer, vertices, indices, kLitVertexFloats, {{0, 3, 0}, {2, 4, 3}});
    gl::BindVertexArray(0);
    return m;
}

// The merged mesh, by the control layer's solid program: it places a vertex by one matrix
// and fades its colour as the mesh program does, and nothing else. The layer sets that
// program's matrix again before it draws.
void GlRenderer::drawMerged(const MergedView& mv) {
    gl::Disable(GL_BLEND);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::FrontFace(flipY_ ? GL_CW : GL_CCW);
    gl::UseProgram(solidProgram_);
    gl::UniformMatrix4fv(uSolidProjection_, 1, GL_FALSE, glm::value_ptr(mv.viewProj));
    gl::BindVertexArray(mv.mesh->vao);
    gl::DrawElementsInstanced(GL_TRIANGLES, mv.mesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
    ++drawCalls_;
    if (flushEveryDraws_ && drawCalls_ % flushEveryDraws_ == 0) gl::Flush();
    meshTriangles_ += mv.mesh->indexCount / 3;
    gl::UseProgram(meshProgram_);
}

// The light collectScene took from the scene this frame.
SunLight GlRenderer::frameLight() const {
    return {glm::make_vec3(lightDir_), glm::make_vec3(lightColor_), glm::make_vec3(ambient_), glm::make_vec3(groundAmbient_)};
}

// The merged meshes of cameras no longer drawn (a scene loaded over) go.
void GlRenderer::pruneMerged() {
    std::erase_if(mergedViews_, [&](auto& kv) {
        if (kv.second.frame == renderFrame_) return false;
        if (kv.second.mesh) {
            freeMesh(*kv.second.mesh);
            delete kv.second.mesh;
        }
        return true;
    });
}

void GlRenderer::releaseMerged() {
    for (auto& [camera, mv] : mergedViews_)
        if (mv.mesh) {
            freeMesh(*mv.mesh);
            delete mv.mesh;
        }
    mergedViews_.clear();
    merged_ = nullptr;
}

}  // namespace engine
