// Sections: shaders | set-up | meshes | the frame | cameras | controls | read-back
#include "engine/render/glRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Lod.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"
#include "engine/render/glFont.h"
#include "engine/render/glFunctions.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

// ---------------------------------------------------------------- shaders
namespace {

// GLSL ES 3.00, so the same sources serve WebGL2; desktop core gets its version line.
// Lit per vertex: the props are low-poly and lit by one sun, so the fragment shader only
// interpolates a colour, which is what a software rasterizer pays for per pixel.
const char* const kMeshVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec4 aEmission;  // rgb emission, a: 1 lit, 0 unlit
uniform mat4 uViewProj;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uAmbient;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = aColor.rgb * (uAmbient + uLightColor * diffuse);
    vec3 c = mix(aColor.rgb, lit, aEmission.a) + aEmission.rgb;
    vColor = vec4(clamp(c, 0.0, 1.0), aColor.a);
}
)";

const char* const kMeshFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* const kUiVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* const kUiFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

constexpr int kVertexFloats = 6;     // position, normal
constexpr int kInstanceFloats = 33;  // model, normal matrix, colour, emission + lit
constexpr int kUiFloats = 8;         // position, uv, colour

std::string forContext(const char* source) {
    std::string s = source;
    if (!gl::isEs()) {
        auto eol = s.find('\n');
        s = "#version 330 core" + s.substr(eol);
    }
    return s;
}

unsigned compile(GLenum type, const char* source, std::string& why) {
    std::string text = forContext(source);
    const char* src = text.c_str();
    unsigned shader = gl::CreateShader(type);
    gl::ShaderSource(shader, 1, &src, nullptr);
    gl::CompileShader(shader);
    GLint ok = 0;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
        why = std::string("shader does not compile: ") + log;
        gl::DeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned link(const char* vertex, const char* fragment, std::string& why) {
    unsigned vs = compile(GL_VERTEX_SHADER, vertex, why);
    if (!vs) return 0;
    unsigned fs = compile(GL_FRAGMENT_SHADER, fragment, why);
    if (!fs) {
        gl::DeleteShader(vs);
        return 0;
    }
    unsigned program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
        why = std::string("shaders do not link: ") + log;
        gl::DeleteProgram(program);
        return 0;
    }
    return program;
}

glm::vec4 clamp01(const glm::vec4& c) { return glm::clamp(c, glm::vec4(0), glm::vec4(1)); }

}  // namespace

// ---------------------------------------------------------------- set-up

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() { releaseGl(); }

namespace {

// Mesa's software renderer allocates and frees its vertex buffers, a few megabytes, on every
// draw. With glibc's defaults each one is a fresh mapping or a heap trimmed and regrown, and
// the page faults cost about a third of a frame; keeping such blocks in the heap avoids them.
void keepLargeBlocksInTheHeap() {
#ifdef __GLIBC__
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)once;
#endif
}

}  // namespace

bool GlRenderer::init(std::string& why) {
    releaseGl();
    if (!gl::load(why)) return false;
    keepLargeBlocksInTheHeap();
    meshProgram_ = link(kMeshVertex, kMeshFragment, why);
    if (!meshProgram_) return false;
    uiProgram_ = link(kUiVertex, kUiFragment, why);
    if (!uiProgram_) return false;
    uViewProj_ = gl::GetUniformLocation(meshProgram_, "uViewProj");
    uLightDir_ = gl::GetUniformLocation(meshProgram_, "uLightDir");
    uLightColor_ = gl::GetUniformLocation(meshProgram_, "uLightColor");
    uAmbient_ = gl::GetUniformLocation(meshProgram_, "uAmbient");
    uUiProjection_ = gl::GetUniformLocation(uiProgram_, "uProjection");
    uUiTexture_ = gl::GetUniformLocation(uiProgram_, "uTexture");

    // Sprites: a unit quad in the XY plane, facing -Z.
    std::vector<float> quad = {
        -0.5f, -0.5f, 0, 0, 0, -1,  0.5f, -0.5f, 0, 0, 0, -1,
        0.5f,  0.5f,  0, 0, 0, -1,  -0.5f, 0.5f, 0, 0, 0, -1,
    };
    spriteQuad_.reset(makeGpuMesh(quad, {0, 1, 2, 0, 2, 3}));

    gl::GenVertexArrays(1, &uiVao_);
    gl::GenBuffers(1, &uiBuffer_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    const GLsizei stride = kUiFloats * sizeof(float);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    gl::BindVertexArray(0);

    if (!font_) font_ = std::make_unique<GlFont>();
    ready_ = true;
    return true;
}

void GlRenderer::freeMesh(GpuMesh& m) {
    for (auto& level : m.lods) freeMesh(*level);
    gl::DeleteBuffers(1, &m.vertexBuffer);
    gl::DeleteBuffers(1, &m.indexBuffer);
    gl::DeleteBuffers(1, &m.instanceBuffer);
    gl::DeleteVertexArrays(1, &m.vao);
}

void GlRenderer::releaseGl() {
    if (!ready_) return;
    for (auto& [key, m] : meshes_) freeMesh(*m);
    meshes_.clear();
    if (spriteQuad_) freeMesh(*spriteQuad_);
    spriteQuad_.reset();
    gl::DeleteBuffers(1, &uiBuffer_);
    gl::DeleteVertexArrays(1, &uiVao_);
    uiBuffer_ = uiVao_ = 0;
    uiCapacity_ = 0;
    if (font_) font_->releaseGl();
    gl::DeleteProgram(meshProgram_);
    gl::DeleteProgram(uiProgram_);
    meshProgram_ = uiProgram_ = 0;
    batches_.clear();
    batchIndex_.clear();
    ready_ = false;
}

// ---------------------------------------------------------------- meshes

GlRenderer::GpuMesh* GlRenderer::makeGpuMesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices) {
    auto* m = new GpuMesh;
    m->indexCount = static_cast<int>(indices.size());
    for (std::size_t i = 0; i + 2 < vertices.size(); i += kVertexFloats)
        m->radius = std::max(m->radius, glm::length(glm::vec3(vertices[i], vertices[i + 1], vertices[i + 2])));
    gl::GenVertexArrays(1, &m->vao);
    gl::GenBuffers(1, &m->vertexBuffer);
    gl::GenBuffers(1, &m->indexBuffer);
    gl::GenBuffers(1, &m->instanceBuffer);
    gl::BindVertexArray(m->vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, m->vertexBuffer);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = kVertexFloats * sizeof(float);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->indexBuffer);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);

    gl::BindBuffer(GL_ARRAY_BUFFER, m->instanceBuffer);
    const GLsizei istride = kInstanceFloats * sizeof(float);
    struct Attr { unsigned location; int size; int offset; };
    const Attr attrs[] = {{2, 4, 0}, {3, 4, 4}, {4, 4, 8}, {5, 4, 12}, {6, 3, 16},
                          {7, 3, 19}, {8, 3, 22}, {9, 4, 25}, {10, 4, 29}};
    for (const Attr& a : attrs) {
        gl::EnableVertexAttribArray(a.location);
        gl::VertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, istride,
                                reinterpret_cast<void*>(static_cast<std::size_t>(a.offset) * sizeof(float)));
        gl::VertexAttribDivisor(a.location, 1);
    }
    gl::BindVertexArray(0);
    return m;
}

GlRenderer::GpuMesh* GlRenderer::gpuMesh(const Mesh* mesh) {
    if (!mesh) return nullptr;
    auto it = meshes_.find(mesh);
    if (it != meshes_.end()) return it->second.get();
    auto upload = [this](const Mesh& level) -> GpuMesh* {
        std::vector<float> vertices;
        vertices.reserve(level.positions.size() * kVertexFloats);
        for (std::size_t i = 0; i < level.positions.size(); ++i) {
            glm::vec3 p = level.positions[i];
            glm::vec3 n = i < level.normals.size() ? level.normals[i] : glm::vec3(0, 1, 0);
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        if (level.indices.empty()) return nullptr;
        return makeGpuMesh(vertices, level.indices);
    };
    GpuMesh* m = upload(*mesh);
    if (!m) return nullptr;
    for (const Mesh& level : mesh->lods) {
        GpuMesh* coarser = upload(level);
        if (!coarser) break;  // an empty level ends the list: the last good one serves below
        coarser->radius = m->radius;  // culling and level choice use the finest's bounds
        m->lods.emplace_back(coarser);
    }
    meshes_.emplace(mesh, std::unique_ptr<GpuMesh>(m));
    return m;
}

// ---------------------------------------------------------------- the frame

void GlRenderer::render(Engine& engine, int width, int height) {
    drawCalls_ = 0;
    if (!ready_ || width <= 0 || height <= 0) return;
    collectScene(engine);

    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(0, 0, 0, 1);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    for (Camera* camera : Camera::allByDepth(engine.scene())) drawCamera(engine, *camera, width, height);
    drawControls(engine, width, height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::BindVertexArray(0);
}

// Gathers every visible mesh and sprite into per-mesh instance lists, once per frame.
void GlRenderer::collectScene(Engine& engine) {
    for (auto& b : batches_) {
        b.instances.clear();
        b.bounds.clear();
        b.count = 0;
    }
    auto add = [this](GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color, const glm::vec3& emission, bool lit) {
        // Sprites are seen from both sides; meshes from the front only.
        Faces faces = !lit ? Faces::Both : glm::determinant(glm::mat3(model)) < 0 ? Faces::FrontMirrored : Faces::Front;
        auto [it, fresh] = batchIndex_.try_emplace({mesh, faces}, batches_.size());
        if (fresh) batches_.push_back(Batch{mesh, faces, {}, {}, std::vector<std::vector<float>>(mesh->levelCount()), 0});
        Batch& b = batches_[it->second];
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
        const float* m = glm::value_ptr(model);
        b.instances.insert(b.instances.end(), m, m + 16);
        const float* n = glm::value_ptr(normal);
        b.instances.insert(b.instances.end(), n, n + 9);
        b.instances.insert(b.instances.end(), {color.r, color.g, color.b, color.a, emission.r, emission.g, emission.b, lit ? 1.0f : 0.0f});
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
        b.bounds.emplace_back(glm::vec3(model[3]), mesh->radius * scale);
        b.count++;
    };

    Scene& scene = engine.scene();
    for (Renderer* r : scene.componentsOfType<Renderer>()) {
        if (!r->isVisible()) continue;
        GpuMesh* mesh = gpuMesh(meshByName(r->mesh));
        if (!mesh) continue;
        auto material = r->material();
        glm::vec4 color = material ? material->color : glm::vec4(1);
        glm::vec3 emission = material ? material->emission : glm::vec3(0);
        add(mesh, r->transform().localToWorld(), clamp01(color), emission, true);
    }
    for (SpriteRenderer* s : scene.componentsOfType<SpriteRenderer>()) {
        if (!s->isVisible()) continue;
        glm::mat4 model = s->transform().localToWorld() * glm::mat4(glm::vec4(s->size.x, 0, 0, 0), glm::vec4(0, s->size.y, 0, 0),
                                                                    glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1));
        // Stored colours may exceed 1 (an orange tint of 255,100,0); drawn clamped.
        add(spriteQuad_.get(), model, clamp01(s->color), glm::vec3(0), false);
    }


    lightColor_[0] = lightColor_[1] = lightColor_[2] = 0;
    glm::vec3 ambient{0.35f, 0.35f, 0.4f};
    auto lights = scene.componentsOfType<Light>();
    if (!lights.empty()) {
        Light& light = *lights.front();
        glm::vec3 dir = light.transform().forward();
        dir = glm::length(dir) > 0 ? glm::normalize(dir) : glm::vec3(0, 0, 1);
        glm::vec3 color = light.color * light.intensity;
        std::memcpy(lightDir_, glm::value_ptr(dir), sizeof lightDir_);
        std::memcpy(lightColor_, glm::value_ptr(color), sizeof lightColor_);
        ambient = light.ambient;
    }
    std::memcpy(ambient_, glm::value_ptr(ambient), sizeof ambient_);
}

// ---------------------------------------------------------------- cameras

void GlRenderer::drawCamera(Engine&, Camera& camera, int width, int height) {
    const glm::vec4& r = camera.rect;
    int x0 = static_cast<int>(std::lround(r.x * width)), y0 = static_cast<int>(std::lround(r.y * height));
    int x1 = static_cast<int>(std::lround((r.x + r.z) * width)), y1 = static_cast<int>(std::lround((r.y + r.w) * height));
    // The visible part of the viewport; the projection keeps the whole rect.
    int sx0 = std::clamp(x0, 0, width), sy0 = std::clamp(y0, 0, height);
    int sx1 = std::clamp(x1, 0, width), sy1 = std::clamp(y1, 0, height);
    if (x1 <= x0 || y1 <= y0 || sx1 <= sx0 || sy1 <= sy0) return;

    gl::Viewport(x0, y0, x1 - x0, y1 - y0);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(sx0, sy0, sx1 - sx0, sy1 - sy0);
    glm::vec4 bg = clamp01(camera.backgroundColor);
    gl::ClearColor(bg.r, bg.g, bg.b, bg.a);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::UseProgram(meshProgram_);
    glm::mat4 viewProj = camera.projectionMatrix() * camera.viewMatrix();
    const float ppu = pixelsPerUnit(camera.orthographicSize, static_cast<float>(y1 - y0));
    gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::Uniform3fv(uLightDir_, 1, lightDir_);
    gl::Uniform3fv(uLightColor_, 1, lightColor_);
    gl::Uniform3fv(uAmbient_, 1, ambient_);
    for (Batch& b : batches_) {
        if (!cullForCamera(b, viewProj, ppu)) continue;
        if (b.faces == Faces::Both) {
            gl::Disable(GL_CULL_FACE);
        } else {
            gl::Enable(GL_CULL_FACE);
            gl::CullFace(GL_BACK);
            gl::FrontFace(b.faces == Faces::Front ? GL_CCW : GL_CW);
        }
        for (int k = 0; k < b.mesh->levelCount(); ++k) {
            int count = static_cast<int>(b.visible[static_cast<std::size_t>(k)].size() / kInstanceFloats);
            if (!count) continue;
            GpuMesh& level = b.mesh->level(k);
            gl::BindVertexArray(level.vao);
            gl::DrawElementsInstanced(GL_TRIANGLES, level.indexCount, GL_UNSIGNED_INT, nullptr, count);
            ++drawCalls_;
        }
    }
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
}

// The two views show two dioramas far apart: each camera skips the other's objects, which
// halves the software renderer's work.
int GlRenderer::cullForCamera(Batch& b, const glm::mat4& viewProj, float pixelsPerUnit) {
    for (auto& level : b.visible) level.clear();
    if (!b.count) return 0;
    const int levels = b.mesh->levelCount();
    // A sphere's extent along each clip axis of an affine (orthographic) transform.
    glm::vec3 extent;
    for (int axis = 0; axis < 3; ++axis)
        extent[axis] = glm::length(glm::vec3(viewProj[0][axis], viewProj[1][axis], viewProj[2][axis]));
    int count = 0;
    for (int i = 0; i < b.count; ++i) {
        const glm::vec4& s = b.bounds[static_cast<std::size_t>(i)];
        glm::vec4 clip = viewProj * glm::vec4(glm::vec3(s), 1);
        glm::vec3 reach = extent * s.w;
        bool orthographic = std::abs(clip.w - 1) <= 1e-4f;
        if (orthographic && !(std::abs(clip.x) <= 1 + reach.x && std::abs(clip.y) <= 1 + reach.y && std::abs(clip.z) <= 1 + reach.z))
            continue;
        // Not orthographic: drawn, and drawn finest, never guessed.
        int level = orthographic ? lodLevel(2 * s.w, pixelsPerUnit, levels) : 0;
        auto first = b.instances.begin() + static_cast<std::ptrdiff_t>(i) * kInstanceFloats;
        auto& out = b.visible[static_cast<std::size_t>(level)];
        out.insert(out.end(), first, first + kInstanceFloats);
        ++count;
    }
    for (int k = 0; k < levels; ++k) {
        const auto& instances = b.visible[static_cast<std::size_t>(k)];
        if (instances.empty()) continue;
        gl::BindBuffer(GL_ARRAY_BUFFER, b.mesh->level(k).instanceBuffer);
        // Orphan and refill: the driver need not wait for earlier draws from the buffer.
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(), GL_STREAM_DRAW);
    }
    return count;
}

// ---------------------------------------------------------------- controls

namespace {

void pushQuad(std::vector<float>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const glm::vec4& c) {
    // (u0, v0) at the top-left corner (x0, y1).
    const float v[4][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
    for (int i : {0, 1, 2, 0, 2, 3}) out.insert(out.end(), {v[i][0], v[i][1], v[i][2], v[i][3], c.r, c.g, c.b, c.a});
}

struct TextLine {
    std::vector<std::uint32_t> chars;
    float width = 0;
};

// Breaks text into lines that fit `maxWidth`: at newlines, else at the last space, else
// (CJK, long words) before the character that overflows.
std::vector<TextLine> layoutLines(GlFont& font, const std::vector<std::uint32_t>& text, int px, float maxWidth) {
    std::vector<TextLine> lines(1);
    auto advance = [&](std::uint32_t cp) {
        const GlFont::Glyph* g = font.glyph(cp, px);
        return g ? g->advance : 0.0f;
    };
    auto measure = [&](const std::vector<std::uint32_t>& chars) {
        float w = 0;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            w += advance(chars[i]);
            if (i + 1 < chars.size()) w += font.kerning(chars[i], chars[i + 1], px);
        }
        return w;
    };
    for (std::uint32_t cp : text) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        TextLine& line = lines.back();
        float w = advance(cp);
        if (!line.chars.empty() && line.width + w > maxWidth + 0.5f && cp != ' ') {
            auto space = std::find(line.chars.rbegin(), line.chars.rend(), static_cast<std::uint32_t>(' '));
            TextLine next;
            if (space != line.chars.rend()) {
                auto cut = space.base();  // just after the space
                next.chars.assign(cut, line.chars.end());
                line.chars.erase(cut - 1, line.chars.end());
            }
            line.width = measure(line.chars);
            next.chars.push_back(cp);
            next.width = measure(next.chars);
            lines.push_back(std::move(next));
            continue;
        }
        if (!line.chars.empty()) line.width += font.kerning(line.chars.back(), cp, px);
        line.chars.push_back(cp);
        line.width += w;
    }
    return lines;
}

}  // namespace

void GlRenderer::buildControlQuads(Engine& engine, const std::vector<RectTransform*>& controls, int width, int height) {
    quads_.clear();

    // Control rects are in the engine's screen pixels; map them to the framebuffer.
    const float sx = engine.screenWidth() > 0 ? static_cast<float>(width) / engine.screenWidth() : 1.0f;
    const float sy = engine.screenHeight() > 0 ? static_cast<float>(height) / engine.screenHeight() : 1.0f;
    const float wu = font_->whiteU(), wv = font_->whiteV();
    auto solid = [&](float x0, float y0, float x1, float y1, const glm::vec4& c) {
        if (c.a <= 0 || x1 <= x0 || y1 <= y0) return;
        pushQuad(quads_, x0 * sx, y0 * sy, x1 * sx, y1 * sy, wu, wv, wu, wv, c);
    };

    for (RectTransform* rt : controls) {
        GameObject& go = rt->gameObject();
        glm::vec4 r = rt->screenRect();
        if (Image* image = go.getComponent<Image>().get()) solid(r.x, r.y, r.x + r.z, r.y + r.w, clamp01(image->color));
        if (Slider* slider = go.getComponent<Slider>().get()) {
            float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
            if (!std::isfinite(t)) t = 0;
            float trackH = r.w * 0.5f, cy = r.y + r.w * 0.5f;
            solid(r.x, cy - trackH / 2, r.x + r.z, cy + trackH / 2, clamp01(slider->trackColor));
            float fx = r.x + r.z * t;
            solid(r.x, cy - trackH / 2, fx, cy + trackH / 2, clamp01(slider->fillColor));
            float hw = r.w * 0.5f;
            solid(fx - hw, r.y, fx + hw, r.y + r.w, glm::vec4(1));
        }
        Text* text = go.getComponent<Text>().get();
        if (!text || text->text.empty() || !font_->loaded()) continue;
        Canvas* canvas = rt->canvas();
        float scale = canvas ? canvas->scaleFactor() : 1.0f;
        int px = static_cast<int>(std::lround(text->fontSize * scale * sy));
        if (px <= 0 || px > 1024) continue;
        glm::vec4 c = clamp01(text->color);
        float rx = r.x * sx, ry = r.y * sy, rw = r.z * sx, rh = r.w * sy;
        auto lines = layoutLines(*font_, decodeUtf8(text->text), px, rw);
        GlFont::LineMetrics m = font_->metrics(px);
        float top = ry + rh / 2 + m.lineHeight * static_cast<float>(lines.size()) / 2;
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const TextLine& line = lines[li];
            float baseline = std::round(top - m.ascent - m.lineHeight * static_cast<float>(li));
            float x = text->alignment == TextAlign::Left     ? rx
                      : text->alignment == TextAlign::Right ? rx + rw - line.width
                                                            : rx + (rw - line.width) / 2;
            x = std::round(x);
            for (std::size_t i = 0; i < line.chars.size(); ++i) {
                const GlFont::Glyph* g = font_->glyph(line.chars[i], px);
                if (!g) continue;
                if (!g->empty)
                    pushQuad(quads_, x + g->x0, baseline + g->y0, x + g->x1, baseline + g->y1, g->u0, g->v0, g->u1, g->v1, c);
                x += g->advance;
                if (i + 1 < line.chars.size()) x += font_->kerning(line.chars[i], line.chars[i + 1], px);
            }
        }
    }
}

void GlRenderer::drawControls(Engine& engine, int width, int height) {
    auto controls = engine.ui().controlsInDrawOrder();
    if (controls.empty()) return;
    if (!fontTried_) {
        fontTried_ = true;
        std::string why;
        if (!font_->load(GlFont::fontFile(engine.config().assetsDir), why)) std::fprintf(stderr, "spotfake: text not drawn: %s\n", why.c_str());
    }
    // Text that overflows the atlas bakes again into a larger one, in the same frame.
    for (int attempt = 0; attempt < 4; ++attempt) {
        font_->beginFrame();
        buildControlQuads(engine, controls, width, height);
        if (!font_->full()) break;
    }
    if (quads_.empty()) return;

    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_DEPTH_TEST);
    gl::UseProgram(uiProgram_);
    glm::mat4 projection(1);
    projection[0][0] = 2.0f / width;
    projection[1][1] = 2.0f / height;
    projection[3][0] = -1;
    projection[3][1] = -1;
    gl::UniformMatrix4fv(uUiProjection_, 1, GL_FALSE, glm::value_ptr(projection));
    gl::ActiveTexture(GL_TEXTURE0);
    font_->upload();
    gl::BindTexture(GL_TEXTURE_2D, font_->texture());
    gl::Uniform1i(uUiTexture_, 0);
    flushQuads();
}

void GlRenderer::flushQuads() {
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(float)), quads_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads_.size() / kUiFloats));
    ++drawCalls_;
    quads_.clear();
}

// ---------------------------------------------------------------- read-back

void GlRenderer::finishFrame() const {
    if (ready_) gl::Finish();
}

std::vector<std::uint8_t> GlRenderer::readPixels(int width, int height) const {
    if (!ready_ || width <= 0 || height <= 0) return {};
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up; image files store the top row first.
    std::vector<std::uint8_t> row0(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(row0.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, row0.data(), row);
    }
    return pixels;
}

}  // namespace engine
