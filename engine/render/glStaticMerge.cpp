// The props that stand still, each view's merged into one mesh: a diorama is some forty
// props of one or two instances each, and the software rasterizer pays for every draw call
// (its set-up and vertex buffers) about what it pays for a prop's triangles. An opaque,
// plainly lit instance that has not changed for a few frames (transform, mesh, level of
// detail, colour) is baked into its view's merged mesh in world space, its material's colour
// in its vertices, and the merged mesh is drawn in one call, props nearest first and the
// backdrops after them. Anything that moves, fades, glows or is found is drawn as before; a
// change to what the merged mesh holds rebuilds it once the new set has held for a frame.
// Picking works on the scene's objects and never sees any of this.
#include "engine/render/glRenderer.h"

#include "engine/render/Mesh.h"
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

bool plainlyLit(const float* f) {
    // Emission none, lit, opaque: the merged mesh is drawn with one white, lit instance.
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
    if (signature_ != mv.built) {
        // A new set is built once it has held for a frame, so a frame that changes it (a zoom
        // switching a prop's level) does not pay for a rebuild each time.
        if (signature_ != mv.pending) {
            mv.pending = signature_;
            return;
        }
        buildMerged(mv);
        mv.built = signature_;
    }
    if (!mv.batch.mesh) return;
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
    mv.batch.lists[list].assign(1, Seen{0, 0, candidates_.front().seen.near, candidates_.front().seen.depth, false});
    merged_ = &mv.batch;
    mergedList_ = list;
}

// The candidates' vertices in world space, their colours in them, as one mesh and its one
// plain instance.
void GlRenderer::buildMerged(MergedView& mv) {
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
        const auto first = static_cast<std::uint32_t>(vertices.size() / kVertexFloats);
        const Mesh& m = *level.source;
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            const glm::vec3 p = glm::vec3(model * glm::vec4(m.positions[i], 1));
            const glm::vec3 n = glm::normalize(normal * m.normal(i));
            const glm::vec4 vc = m.color(i);
            const glm::vec4 base = color * (useVertexColor ? vc : glm::vec4(1));
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, base.r, base.g, base.b, base.a});
        }
        for (std::uint32_t index : m.indices) indices.push_back(first + index);
    }
    if (mv.batch.mesh) {
        freeMesh(*mv.batch.mesh);
        delete mv.batch.mesh;
        mv.batch.mesh = nullptr;
    }
    if (indices.empty()) return;
    mv.batch.mesh = makeGpuMesh(vertices, indices);
    mv.batch.faces = Faces::Front;
    mv.batch.count = 1;
    mv.batch.visible.assign(1, {});
    // One instance: no transform, white, lit, its vertex colours its own.
    const glm::mat4 identity(1);
    const glm::mat3 identity3(1);
    mv.batch.instances.assign(glm::value_ptr(identity), glm::value_ptr(identity) + 16);
    mv.batch.instances.insert(mv.batch.instances.end(), glm::value_ptr(identity3), glm::value_ptr(identity3) + 9);
    mv.batch.instances.insert(mv.batch.instances.end(), {1, 1, 1, 1, 0, 0, 0, 1, 1});
}

// The merged meshes of cameras no longer drawn (a scene loaded over) go.
void GlRenderer::pruneMerged() {
    std::erase_if(mergedViews_, [&](auto& kv) {
        if (kv.second.frame == renderFrame_) return false;
        if (kv.second.batch.mesh) {
            freeMesh(*kv.second.batch.mesh);
            delete kv.second.batch.mesh;
        }
        return true;
    });
}

void GlRenderer::releaseMerged() {
    for (auto& [camera, mv] : mergedViews_)
        if (mv.batch.mesh) {
            freeMesh(*mv.batch.mesh);
            delete mv.batch.mesh;
        }
    mergedViews_.clear();
    merged_ = nullptr;
}

}  // namespace engine
