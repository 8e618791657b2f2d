// The views: each camera's meshes into its viewport (the GPU meshes made on first use, the
// instances culled and sorted by level of detail, opaque batches nearest first, then the
// see-through ones, then the found objects and the sprites).
#include "engine/render/glRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Lod.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"
#include "engine/core/Context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using namespace glpass;

namespace {
// An opaque instance whose bounding radius reaches this share of the view's height is a
// backdrop: it lies under the props rather than among them.
constexpr float kBackdropShare = 0.5f;
}  // namespace

void glpass::uploadIndexed(unsigned vao, unsigned vertexBuffer, unsigned indexBuffer, const std::vector<float>& vertices,
                           const std::vector<std::uint32_t>& indices, int floatsPerVertex,
                           std::initializer_list<VertexAttr> attrs) {
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = floatsPerVertex * static_cast<GLsizei>(sizeof(float));
    for (const VertexAttr& a : attrs) {
        gl::EnableVertexAttribArray(a.location);
        gl::VertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(static_cast<std::size_t>(a.offset) * sizeof(float)));
    }
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                   GL_STATIC_DRAW);
}

GlRenderer::GpuMesh* GlRenderer::makeGpuMesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices) {
    auto* m = new GpuMesh;
    m->indexCount = static_cast<int>(indices.size());
    for (std::size_t i = 0; i + 2 < vertices.size(); i += kVertexFloats)
        m->radius = std::max(m->radius, glm::length(glm::vec3(vertices[i], vertices[i + 1], vertices[i + 2])));
    gl::GenVertexArrays(1, &m->vao);
    gl::GenBuffers(1, &m->vertexBuffer);
    gl::GenBuffers(1, &m->indexBuffer);
    gl::GenBuffers(1, &m->instanceBuffer);
    uploadIndexed(m->vao, m->vertexBuffer, m->indexBuffer, vertices, indices, kVertexFloats,
                  {{0, 3, 0}, {1, 3, 3}, {11, 4, 6}});
    gl::BindBuffer(GL_ARRAY_BUFFER, m->instanceBuffer);
    const GLsizei istride = kInstanceFloats * sizeof(float);
    const VertexAttr attrs[] = {{2, 4, 0}, {3, 4, 4}, {4, 4, 8}, {5, 4, 12}, {6, 3, 16},
                                {7, 3, 19}, {8, 3, 22}, {9, 4, 25}, {10, 4, 29}, {12, 1, 33}};
    for (const VertexAttr& a : attrs) {
        gl::EnableVertexAttribArray(a.location);
        gl::VertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, istride,
                                reinterpret_cast<void*>(static_cast<std::size_t>(a.offset) * sizeof(float)));
        gl::VertexAttribDivisor(a.location, 1);
    }
    gl::BindVertexArray(0);
    return m;
}

// A mesh level's vertices on the GPU, or nullptr for a level without triangles.
GlRenderer::GpuMesh* GlRenderer::uploadLevel(const Mesh& level) {
    if (level.indices.empty()) return nullptr;
    std::vector<float> vertices;
    vertices.reserve(level.positions.size() * kVertexFloats);
    for (std::size_t i = 0; i < level.positions.size(); ++i) {
        glm::vec3 p = level.positions[i];
        glm::vec3 n = level.normal(i);
        glm::vec4 c = level.color(i);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    }
    GpuMesh* m = makeGpuMesh(vertices, level.indices);
    m->source = &level;
    return m;
}

// Levels `levels[0..count)` (finest first) as one GPU mesh, kept under `key`. An empty
// level ends the list: the last good one serves below.
GlRenderer::GpuMesh* GlRenderer::gpuLevels(const void* key, const Mesh* const* levels, std::size_t count, LodRule rule,
                                           float lodSize) {
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second.get();
    GpuMesh* m = count ? uploadLevel(*levels[0]) : nullptr;
    if (!m) return nullptr;
    for (std::size_t k = 1; k < count; ++k) {
        GpuMesh* coarser = uploadLevel(*levels[k]);
        if (!coarser) break;
        coarser->radius = m->radius;  // culling and level choice use the finest's bounds
        m->lods.emplace_back(coarser);
    }
    m->rule = rule;
    m->lodSize = lodSize > 0 ? lodSize : 2 * m->radius;
    meshes_.emplace(key, std::unique_ptr<GpuMesh>(m));
    return m;
}

// The GPU mesh a renderer's `mesh` names: a primitive, with the levels its shape's error
// bound cuts, or a model of Assets/Models, with the levels its file holds (read once; a
// model that cannot be read is said once and drawn as nothing).
GlRenderer::GpuMesh* GlRenderer::gpuMeshNamed(Context& engine, const std::string& name) {
    if (const Mesh* primitive = meshByName(name)) {
        if (auto kept = meshes_.find(primitive); kept != meshes_.end()) return kept->second.get();
        std::vector<const Mesh*> levels{primitive};
        for (const Mesh& level : primitive->lods) levels.push_back(&level);
        return gpuLevels(primitive, levels.data(), levels.size(), LodRule::ErrorBound, 0);
    }
    auto [it, fresh] = models_.try_emplace(name, nullptr);
    if (fresh) {
        std::vector<std::string> errors;
        it->second = modelByName(engine.config().assetsDir, name, &errors);
        for (const std::string& e : errors) std::fprintf(stderr, "spotfake: model not drawn: %s\n", e.c_str());
        if (!it->second && errors.empty())
            std::fprintf(stderr, "spotfake: model not drawn: no mesh or model \"%s\"\n", name.c_str());
    }
    const Model* m = it->second;
    if (!m) return nullptr;
    if (auto kept = meshes_.find(m); kept != meshes_.end()) return kept->second.get();
    std::vector<const Mesh*> levels;
    for (const Mesh& level : m->lods) levels.push_back(&level);
    return gpuLevels(m, levels.data(), levels.size(), LodRule::ModelSizes, glm::length(m->boundsMax - m->boundsMin));
}

GlRenderer::View GlRenderer::viewOf(Camera& camera, const glm::ivec4& viewport) {
    View v;
    v.camera = &camera;
    v.viewport = viewport;
    v.view = camera.viewMatrix();
    v.viewProj = camera.projectionMatrix() * v.view;
    v.pixelsPerUnit = pixelsPerUnit(camera.orthographicSize, static_cast<float>(viewport.w - viewport.y));
    v.forward = camera.transform().forward();
    v.backdropPixels = kBackdropShare * static_cast<float>(viewport.w - viewport.y);
    return v;
}

bool GlRenderer::beginView(const View& v, int width, int height, bool clear) {
    const int x0 = v.viewport.x, y0 = v.viewport.y, x1 = v.viewport.z, y1 = v.viewport.w;
    // The visible part of the viewport; the projection keeps the whole rect.
    int sx0 = std::clamp(x0, 0, width), sy0 = std::clamp(y0, 0, height);
    int sx1 = std::clamp(x1, 0, width), sy1 = std::clamp(y1, 0, height);
    if (x1 <= x0 || y1 <= y0 || sx1 <= sx0 || sy1 <= sy0) return false;

    gl::Viewport(x0, y0, x1 - x0, y1 - y0);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(sx0, sy0, sx1 - sx0, sy1 - sy0);
    gl::DepthMask(GL_TRUE);  // the sprites of the view before leave it off
    if (clear) {
        glm::vec4 bg = fadedBackground(clamp01(v.camera->backgroundColor));
        gl::ClearColor(bg.r, bg.g, bg.b, bg.a);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthRangef(kWorldDepths[0], kWorldDepths[1]);
    gl::UseProgram(meshProgram_);
    gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(v.viewProj));
    gl::Uniform3fv(uLightDir_, 1, lightDir_);
    gl::Uniform3fv(uLightColor_, 1, lightColor_);
    gl::Uniform3fv(uAmbient_, 1, ambient_);
    gl::Uniform3fv(uGroundAmbient_, 1, groundAmbient_);
    const glm::vec3 toCamera = -v.forward;
    gl::Uniform3fv(uToCamera_, 1, glm::value_ptr(toCamera));
    gl::Uniform1f(uPulse_, pulse_);
    gl::Uniform1f(uOutline_, 0);
    return true;
}

void GlRenderer::drawCamera(Camera& camera, const glm::ivec4& viewport, int width, int height, bool clear) {
    const View v = viewOf(camera, viewport);
    if (!beginView(v, width, height, clear)) return;
    for (Batch& b : batches_) {
        cullForCamera(b, v, b.lists[OwnFirst]);
    }
    mergeStill(v, OwnFirst);
    drawLists(OwnFirst, true, true);
    merged_ = nullptr;
    gl::Enable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    drawSprites(camera, v.viewProj);
    endPass(Pass::Sprites);
    gl::Disable(GL_DEPTH_TEST);
}

// Opaque meshes first and unblended, which spares the rasterizer reading back every pixel it
// writes; then the see-through ones (shadows, glass) over them; the found objects last, so
// nothing drawn after covers their outlines. The opaque props go nearest batch first and,
// within a batch, nearest instance first, and the backdrops (ground, sea, a stage's side)
// after all of them, nearest centre first: the depth test then spares the shading of what
// lies behind, the ground under the props, the sea and the island's side under the ground.
void GlRenderer::drawLists(List list, bool opaque, bool rest) {
    drawOrder_.clear();
    nearestOf_.assign(batches_.size(), std::numeric_limits<float>::infinity());
    backdropOf_.assign(batches_.size(), std::numeric_limits<float>::infinity());
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        auto& seen = batches_[i].lists[list];
        if (seen.empty()) continue;
        for (const Seen& s : seen) {
            if (s.backdrop) backdropOf_[i] = std::min(backdropOf_[i], s.depth);
            else nearestOf_[i] = std::min(nearestOf_[i], s.near);
        }
        if (!batches_[i].blended && !batches_[i].highlight)
            std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
                return a.backdrop != b.backdrop ? b.backdrop : a.backdrop ? a.depth < b.depth : a.near < b.near;
            });
        drawOrder_.push_back(i);
    }
    auto nearestFirst = [&](const std::vector<float>& key) {
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    };
    // Pass 0 the opaque props, 1 the opaque backdrops, 2 the see-through, 3 the found objects.
    for (int pass = opaque ? 0 : 2; pass < (rest ? 4 : 2); ++pass) {
        if (pass == 3) endPass(Pass::Views);
        if (pass == 0 || pass == 2) nearestFirst(nearestOf_);
        if (pass == 1) nearestFirst(backdropOf_);
        if (pass == 0 && merged_ && mergedList_ == list) drawMerged(*merged_);
        for (std::size_t i : drawOrder_) {
            Batch& b = batches_[i];
            if ((pass == 3) != b.highlight || (pass < 3 && (pass == 2) != b.blended)) continue;
            if (b.blended) gl::Enable(GL_BLEND); else gl::Disable(GL_BLEND);
            if (pass >= 2) {
                drawInstances(b, b.lists[list]);
                continue;
            }
            // The list is sorted props first, backdrops after.
            const auto& seen = b.lists[list];
            const auto split = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.backdrop; });
            b.part.assign(pass == 0 ? seen.begin() : split, pass == 0 ? split : seen.end());
            if (!b.part.empty()) drawInstances(b, b.part);
        }
    }
    if (rest) endPass(Pass::Highlights);
}

// The instances `seen` of a batch, uploaded and drawn: a call per level of detail (and one
// more for a highlight's outline).
void GlRenderer::drawInstances(Batch& b, const std::vector<Seen>& seen) {
    for (auto& level : b.visible) level.clear();
    for (const Seen& s : seen) {
        auto first = b.instances.begin() + static_cast<std::ptrdiff_t>(s.index) * kInstanceFloats;
        auto& out = b.visible[static_cast<std::size_t>(s.level)];
        out.insert(out.end(), first, first + kInstanceFloats);
    }
    if (b.faces == Faces::Both) {
        gl::Disable(GL_CULL_FACE);
    } else {
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_BACK);
        gl::FrontFace((b.faces == Faces::Front) != flipY_ ? GL_CCW : GL_CW);
    }
    for (int k = 0; k < b.mesh->levelCount(); ++k) {
        auto& instances = b.visible[static_cast<std::size_t>(k)];
        if (instances.empty()) continue;
        int levelCount = static_cast<int>(instances.size() / kInstanceFloats);
        // A highlight's outline draws each instance once per band.
        if (b.highlight) {
            const std::size_t once = instances.size();
            instances.resize(2 * once);
            std::copy_n(instances.begin(), once, instances.begin() + static_cast<std::ptrdiff_t>(once));
        }
        GpuMesh& level = b.mesh->level(k);
        gl::BindBuffer(GL_ARRAY_BUFFER, level.instanceBuffer);
        // Orphan and refill: the driver need not wait for earlier draws from the buffer.
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(), GL_STREAM_DRAW);
        gl::BindVertexArray(level.vao);
        if (b.highlight) drawOutline(b, level, levelCount);
        gl::DrawElementsInstanced(GL_TRIANGLES, level.indexCount, GL_UNSIGNED_INT, nullptr, levelCount);
        ++drawCalls_;
        if (flushEveryDraws_ && drawCalls_ % flushEveryDraws_ == 0) gl::Flush();
        meshTriangles_ += static_cast<long>(level.indexCount / 3) * levelCount;
    }
}

// The two views show two dioramas far apart: each camera skips the other's objects, which
// halves the software renderer's work.
void GlRenderer::cullForCamera(Batch& b, const View& view, std::vector<Seen>& out) {
    out.clear();
    if (!b.count) return;
    const int levels = b.mesh->levelCount();
    const glm::mat4& viewProj = view.viewProj;
    // A sphere's extent along each clip axis of an affine (orthographic) transform.
    glm::vec3 extent;
    for (int axis = 0; axis < 3; ++axis)
        extent[axis] = glm::length(glm::vec3(viewProj[0][axis], viewProj[1][axis], viewProj[2][axis]));
    for (int i = 0; i < b.count; ++i) {
        const glm::vec4& s = b.bounds[static_cast<std::size_t>(i)];
        glm::vec4 clip = viewProj * glm::vec4(glm::vec3(s), 1);
        glm::vec3 reach = extent * s.w;
        bool orthographic = std::abs(clip.w - 1) <= 1e-4f;
        if (orthographic && !(std::abs(clip.x) <= 1 + reach.x && std::abs(clip.y) <= 1 + reach.y && std::abs(clip.z) <= 1 + reach.z))
            continue;
        // Not orthographic: drawn, and drawn finest, never guessed.
        const float size = b.mesh->lodSize * (b.mesh->radius > 0 ? s.w / b.mesh->radius : 1);
        int level = !orthographic                         ? 0
                    : b.mesh->rule == LodRule::ModelSizes ? modelLodLevel(size, view.pixelsPerUnit, levels)
                                                          : lodLevel(size, view.pixelsPerUnit, levels);
        const float depth = glm::dot(glm::vec3(s), view.forward);
        out.push_back({i, level, depth - s.w, depth, s.w * view.pixelsPerUnit >= view.backdropPixels});
    }
}

}  // namespace engine
