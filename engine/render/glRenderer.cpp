// Sections: shaders | set-up | meshes | the frame | cameras | controls | read-back
#include "engine/render/glRenderer.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Lod.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/Renderers.h"
#include "engine/render/glFont.h"
#include "engine/render/glImages.h"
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
layout(location = 10) in vec4 aEmission;  // rgb emission, a: 0 unlit, 1 lit, 2 lit and pulsing
layout(location = 11) in vec4 aVertexColor;  // a model's own colours (white for primitives)
layout(location = 12) in float aUseVertexColor;  // 1: times the vertex colour, 0: material only
uniform mat4 uViewProj;
// The highlight's outline pass: the mesh grown about its origin, in two bands drawn by one
// call. The instances are given twice: the first `uBandSplit` draw the outer band
// (uInflate.x, uOutlineColor[0]), the rest the inner one over it.
uniform float uOutline;  // 1: an outline pass
uniform vec2 uInflate;
uniform int uBandSplit;
uniform vec3 uOutlineColor[2];
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uAmbient;        // from the sky, lighting faces that look up
uniform vec3 uGroundAmbient;  // from the ground, lighting faces that look down
uniform vec3 uToCamera;  // towards the camera (orthographic: one direction for all)
uniform float uPulse;    // 0..1, the highlight's beat
out vec4 vColor;
// Lit per vertex: a software rasterizer pays for every pixel's work, and flat faces and
// small props look the same either way.
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    int band = gl_InstanceID < uBandSplit ? 0 : 1;
    float inflate = uOutline > 0.5 ? uInflate[band] : 0.0;
    gl_Position = uViewProj * (model * vec4(aPosition * (1.0 + inflate), 1.0));
    if (uOutline > 0.5) {
        vColor = vec4(uOutlineColor[band], 1.0);
        return;
    }
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vec4 base = aColor * mix(vec4(1.0), aVertexColor, aUseVertexColor);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uGroundAmbient, uAmbient, 0.5 + 0.5 * n.y);
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse);
    vec3 c = mix(base.rgb, lit, min(aEmission.a, 1.0)) + aEmission.rgb;
    if (aEmission.a > 1.5) {
        // A found object: its emission colour, saturated, beating brighter and dimmer,
        // shaded just enough to keep its form, with light on its grazing edges.
        float shade = 0.72 + 0.28 * diffuse;
        vec3 hot = aEmission.rgb * (0.8 + 0.35 * uPulse) + vec3(0.12 * uPulse);
        float rim = pow(1.0 - abs(dot(n, uToCamera)), 2.0);
        c = hot * shade + vec3(rim * (0.4 + 0.3 * uPulse));
    }
    vColor = vec4(clamp(c, 0.0, 1.0), base.a);
}
)";

// The colour the vertex stage worked out: the meshes' and the opaque rects' fragments.
const char* const kColorFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Opaque solid rects of the control layer (bars, panels, tracks): a colour and nothing to
// sample, since a software rasterizer's texture reads are what the control layer costs.
const char* const kSolidVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec4 vColor;
void main() {
    gl_Position = uProjection * vec4(aPosition, 1.0);
    vColor = aColor;
}
)";

// Textured quads: the control layer (screen pixels) and the sprites (world space), each
// drawn by a program that reads one atlas: a software rasterizer pays for every texture
// read of every pixel, even on a branch not taken.
const char* const kUiVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aPage;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out float vPage;
void main() {
    gl_Position = uProjection * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
    vPage = aPage;
}
)";

// The images (page 1, stored premultiplied) and see-through solid rects (page 2).
const char* const kImageFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uImages;
in vec2 vUv;
in vec4 vColor;
in float vPage;
layout(location = 0) out vec4 fragColor;
void main() {
    // No mipmaps: level 0, and no slopes to work out for choosing one.
    vec4 t = textureLod(uImages, vUv, 0.0);
    t.rgb = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
    fragColor = vPage > 1.5 ? vColor : vColor * t;
}
)";

// Text: the glyph atlas (page 0).
const char* const kFontFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor * textureLod(uTexture, vUv, 0.0);
}
)";

constexpr int kVertexFloats = 10;    // position, normal, colour
constexpr int kInstanceFloats = 34;  // model, normal matrix, colour, emission + lit, vertex colour use
constexpr int kUiFloats = 10;        // position (x, y, z), uv, colour, page
constexpr float kSolidPage = 2;      // a quad's page: 0 the font atlas, 1 the images, 2 none
// The depth buffer's halves: the views draw into the far one and the on-screen layer orders
// its rects in the near one, so the layer needs no clear of its own.
constexpr float kWorldDepths[2] = {0.5f, 1.0f};
constexpr float kLayerDepths[2] = {0.0f, 0.5f};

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
    meshProgram_ = link(kMeshVertex, kColorFragment, why);
    if (!meshProgram_) return false;
    imageProgram_ = link(kUiVertex, kImageFragment, why);
    if (!imageProgram_) return false;
    fontProgram_ = link(kUiVertex, kFontFragment, why);
    if (!fontProgram_) return false;
    solidProgram_ = link(kSolidVertex, kColorFragment, why);
    if (!solidProgram_) return false;
    uSolidProjection_ = gl::GetUniformLocation(solidProgram_, "uProjection");
    uViewProj_ = gl::GetUniformLocation(meshProgram_, "uViewProj");
    uLightDir_ = gl::GetUniformLocation(meshProgram_, "uLightDir");
    uLightColor_ = gl::GetUniformLocation(meshProgram_, "uLightColor");
    uAmbient_ = gl::GetUniformLocation(meshProgram_, "uAmbient");
    uGroundAmbient_ = gl::GetUniformLocation(meshProgram_, "uGroundAmbient");
    uImageProjection_ = gl::GetUniformLocation(imageProgram_, "uProjection");
    uFontProjection_ = gl::GetUniformLocation(fontProgram_, "uProjection");
    // The atlases' texture units, for good: the glyphs on 0, the images on 1.
    gl::UseProgram(imageProgram_);
    gl::Uniform1i(gl::GetUniformLocation(imageProgram_, "uImages"), 1);
    gl::UseProgram(fontProgram_);
    gl::Uniform1i(gl::GetUniformLocation(fontProgram_, "uTexture"), 0);
    uToCamera_ = gl::GetUniformLocation(meshProgram_, "uToCamera");
    uPulse_ = gl::GetUniformLocation(meshProgram_, "uPulse");
    uInflate_ = gl::GetUniformLocation(meshProgram_, "uInflate");
    uOutline_ = gl::GetUniformLocation(meshProgram_, "uOutline");
    uOutlineColor_ = gl::GetUniformLocation(meshProgram_, "uOutlineColor");
    uBandSplit_ = gl::GetUniformLocation(meshProgram_, "uBandSplit");

    gl::GenVertexArrays(1, &uiVao_);
    gl::GenBuffers(1, &uiBuffer_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    const GLsizei stride = kUiFloats * sizeof(float);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
    gl::BindVertexArray(0);

    if (!font_) font_ = std::make_unique<GlFont>();
    if (!images_) images_ = std::make_unique<GlImages>();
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
    gl::DeleteBuffers(1, &uiBuffer_);
    gl::DeleteVertexArrays(1, &uiVao_);
    uiBuffer_ = uiVao_ = 0;
    uiCapacity_ = 0;
    if (font_) font_->releaseGl();
    if (images_) images_->releaseGl();
    gl::DeleteProgram(meshProgram_);
    gl::DeleteProgram(imageProgram_);
    gl::DeleteProgram(fontProgram_);
    gl::DeleteProgram(solidProgram_);
    meshProgram_ = imageProgram_ = fontProgram_ = solidProgram_ = 0;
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
    gl::EnableVertexAttribArray(11);
    gl::VertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->indexBuffer);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);

    gl::BindBuffer(GL_ARRAY_BUFFER, m->instanceBuffer);
    const GLsizei istride = kInstanceFloats * sizeof(float);
    struct Attr { unsigned location; int size; int offset; };
    const Attr attrs[] = {{2, 4, 0}, {3, 4, 4}, {4, 4, 8}, {5, 4, 12}, {6, 3, 16},
                          {7, 3, 19}, {8, 3, 22}, {9, 4, 25}, {10, 4, 29}, {12, 1, 33}};
    for (const Attr& a : attrs) {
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
        glm::vec3 n = i < level.normals.size() ? level.normals[i] : glm::vec3(0, 1, 0);
        glm::vec4 c = i < level.colors.size() ? clamp01(level.colors[i]) : glm::vec4(1);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    }
    return makeGpuMesh(vertices, level.indices);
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

// ---------------------------------------------------------------- the frame

void GlRenderer::render(Context& engine, int width, int height) {
    drawCalls_ = 0;
    meshTriangles_ = 0;
    layerDrawn_ = false;
    if (!ready_ || width <= 0 || height <= 0) return;
    images_->setAssetsDir(engine.config().assetsDir);
    images_->beginFrame();
    // The highlight's beat: about 1.2 per second, from the run's clock, so a shot of a
    // given moment is always the same picture.
    pulse_ = 0.5f + 0.5f * static_cast<float>(std::sin(engine.time().realtimeSinceStartup * 7.5));
    collectScene(engine);

    // Views side by side with one background are cleared by one whole-screen clear: a
    // software rasterizer clears whole tiles almost for free, but a scissored clear costs
    // as much as drawing its rect. Elsewhere the screen is black and each view clears its own.
    const std::vector<Camera*> cameras = Camera::allByDepth(engine.scene());
    std::vector<glm::ivec4> viewports;
    for (Camera* camera : cameras) viewports.push_back(viewportPixels(*camera, width, height));
    glm::vec4 background{0, 0, 0, 1};
    const bool oneClear = sharedBackground(cameras, viewports, background);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(background.r, background.g, background.b, background.a);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    for (std::size_t i = 0; i < cameras.size(); ++i) drawCamera(*cameras[i], viewports[i], width, height, !oneClear);
    drawControls(engine, width, height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::BindVertexArray(0);
}

// Gathers every visible mesh and sprite into per-mesh instance lists, once per frame.
void GlRenderer::collectScene(Context& engine) {
    for (auto& b : batches_) {
        b.instances.clear();
        b.bounds.clear();
        b.count = 0;
    }
    auto add = [this](GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color, const glm::vec3& emission, float lit,
                      bool vertexColors = true) {
        // Unlit quads are seen from both sides; meshes from the front only.
        Faces faces = lit == 0 ? Faces::Both : glm::determinant(glm::mat3(model)) < 0 ? Faces::FrontMirrored : Faces::Front;
        const bool highlight = lit > 1.5f;
        const bool blended = color.a < 1.0f;
        auto [it, fresh] = batchIndex_.try_emplace({mesh, faces, highlight, blended}, batches_.size());
        if (fresh)
            batches_.push_back(
                Batch{mesh, faces, highlight, blended, {}, {}, std::vector<std::vector<float>>(mesh->levelCount()), 0});
        Batch& b = batches_[it->second];
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
        const float* m = glm::value_ptr(model);
        b.instances.insert(b.instances.end(), m, m + 16);
        const float* n = glm::value_ptr(normal);
        b.instances.insert(b.instances.end(), n, n + 9);
        b.instances.insert(b.instances.end(), {color.r, color.g, color.b, color.a, emission.r, emission.g, emission.b,
                                               lit, vertexColors ? 1.0f : 0.0f});
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
        b.bounds.emplace_back(glm::vec3(model[3]), mesh->radius * scale);
        b.count++;
    };

    Scene& scene = engine.scene();
    for (Renderer* r : scene.componentsOfType<Renderer>()) {
        if (!r->isVisible()) continue;
        glm::mat4 model = r->transform().localToWorld();
        GpuMesh* mesh = gpuMeshNamed(engine, r->mesh);
        if (!mesh) continue;
        auto material = r->material();
        glm::vec4 color = material ? material->color : glm::vec4(1);
        glm::vec3 emission = material ? material->emission : glm::vec3(0);
        const bool pulse = material && material->pulse;
        add(mesh, model, clamp01(color), emission, pulse ? 2.0f : 1.0f, !material || material->vertexColors);
    }
    collectSprites(scene);


    // A scene without a light is lit the same whatever scene came before it.
    lightColor_[0] = lightColor_[1] = lightColor_[2] = 0;
    lightDir_[0] = lightDir_[1] = 0;
    lightDir_[2] = 1;
    glm::vec3 ambient{0.35f, 0.35f, 0.4f}, groundAmbient = ambient;
    auto lights = scene.componentsOfType<Light>();
    if (!lights.empty()) {
        Light& light = *lights.front();
        glm::vec3 dir = light.transform().forward();
        dir = glm::length(dir) > 0 ? glm::normalize(dir) : glm::vec3(0, 0, 1);
        glm::vec3 color = light.color * light.intensity;
        std::memcpy(lightDir_, glm::value_ptr(dir), sizeof lightDir_);
        std::memcpy(lightColor_, glm::value_ptr(color), sizeof lightColor_);
        ambient = light.ambient;
        groundAmbient = light.hasGroundAmbient() ? light.groundAmbient : light.ambient;
    }
    std::memcpy(ambient_, glm::value_ptr(ambient), sizeof ambient_);
    std::memcpy(groundAmbient_, glm::value_ptr(groundAmbient), sizeof groundAmbient_);
}

// ---------------------------------------------------------------- cameras

// A camera's viewport in framebuffer pixels (x0, y0, x1, y1), as GL rounds it.
glm::ivec4 GlRenderer::viewportPixels(const Camera& camera, int width, int height) {
    const glm::vec4& r = camera.rect;
    return {static_cast<int>(std::lround(r.x * width)), static_cast<int>(std::lround(r.y * height)),
            static_cast<int>(std::lround((r.x + r.z) * width)), static_cast<int>(std::lround((r.y + r.w) * height))};
}

// True when every camera clears to one colour (put in `background`) and no two viewports
// overlap, so that one clear of the whole screen serves them all.
bool GlRenderer::sharedBackground(const std::vector<Camera*>& cameras, const std::vector<glm::ivec4>& viewports,
                                  glm::vec4& background) {
    if (cameras.empty()) return false;
    const glm::vec4 first = clamp01(cameras.front()->backgroundColor);
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        if (clamp01(cameras[i]->backgroundColor) != first) return false;
        for (std::size_t j = 0; j < i; ++j) {
            const glm::ivec4 &a = viewports[i], &b = viewports[j];
            if (a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w) return false;
        }
    }
    background = first;
    return true;
}

void GlRenderer::drawCamera(Camera& camera, const glm::ivec4& viewport, int width, int height, bool clear) {
    const int x0 = viewport.x, y0 = viewport.y, x1 = viewport.z, y1 = viewport.w;
    // The visible part of the viewport; the projection keeps the whole rect.
    int sx0 = std::clamp(x0, 0, width), sy0 = std::clamp(y0, 0, height);
    int sx1 = std::clamp(x1, 0, width), sy1 = std::clamp(y1, 0, height);
    if (x1 <= x0 || y1 <= y0 || sx1 <= sx0 || sy1 <= sy0) return;

    gl::Viewport(x0, y0, x1 - x0, y1 - y0);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(sx0, sy0, sx1 - sx0, sy1 - sy0);
    gl::DepthMask(GL_TRUE);  // the sprites of the view before leave it off
    if (clear) {
        glm::vec4 bg = clamp01(camera.backgroundColor);
        gl::ClearColor(bg.r, bg.g, bg.b, bg.a);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthRangef(kWorldDepths[0], kWorldDepths[1]);
    gl::UseProgram(meshProgram_);
    glm::mat4 viewProj = camera.projectionMatrix() * camera.viewMatrix();
    const float ppu = pixelsPerUnit(camera.orthographicSize, static_cast<float>(y1 - y0));
    gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::Uniform3fv(uLightDir_, 1, lightDir_);
    gl::Uniform3fv(uLightColor_, 1, lightColor_);
    gl::Uniform3fv(uAmbient_, 1, ambient_);
    gl::Uniform3fv(uGroundAmbient_, 1, groundAmbient_);
    const glm::vec3 toCamera = -camera.transform().forward();
    gl::Uniform3fv(uToCamera_, 1, glm::value_ptr(toCamera));
    gl::Uniform1f(uPulse_, pulse_);
    gl::Uniform1f(uOutline_, 0);
    // Opaque meshes first and unblended, which spares the rasterizer reading back every
    // pixel it writes; then the see-through ones (shadows, glass) over them; the found
    // objects last, so nothing drawn after covers their outlines.
    for (int pass = 0; pass < 3; ++pass) {
        for (Batch& b : batches_) {
            if ((pass == 2) != b.highlight || (pass < 2 && (pass == 1) != b.blended)) continue;
            if (b.blended) gl::Enable(GL_BLEND); else gl::Disable(GL_BLEND);
            drawBatch(b, viewProj, ppu);
        }
    }
    gl::Enable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    drawSprites(camera, viewProj);
    gl::Disable(GL_DEPTH_TEST);
}

// One batch's instances this camera sees, a call per level of detail (and one more for a
// highlight's outline).
void GlRenderer::drawBatch(Batch& b, const glm::mat4& viewProj, float ppu) {
    if (!cullForCamera(b, viewProj, ppu)) return;
    if (b.faces == Faces::Both) {
        gl::Disable(GL_CULL_FACE);
    } else {
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_BACK);
        gl::FrontFace(b.faces == Faces::Front ? GL_CCW : GL_CW);
    }
    for (int k = 0; k < b.mesh->levelCount(); ++k) {
        int levelCount = static_cast<int>(b.visible[static_cast<std::size_t>(k)].size() / kInstanceFloats);
        if (b.highlight) levelCount /= 2;  // given twice, for the outline's two bands
        if (!levelCount) continue;
        GpuMesh& level = b.mesh->level(k);
        gl::BindVertexArray(level.vao);
        if (b.highlight) drawOutline(b, level, levelCount);
        gl::DrawElementsInstanced(GL_TRIANGLES, level.indexCount, GL_UNSIGNED_INT, nullptr, levelCount);
        ++drawCalls_;
        meshTriangles_ += static_cast<long>(level.indexCount / 3) * levelCount;
    }
}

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
        const float size = b.mesh->lodSize * (b.mesh->radius > 0 ? s.w / b.mesh->radius : 1);
        int level = !orthographic                         ? 0
                    : b.mesh->rule == LodRule::ModelSizes ? modelLodLevel(size, pixelsPerUnit, levels)
                                                          : lodLevel(size, pixelsPerUnit, levels);
        auto first = b.instances.begin() + static_cast<std::ptrdiff_t>(i) * kInstanceFloats;
        auto& out = b.visible[static_cast<std::size_t>(level)];
        out.insert(out.end(), first, first + kInstanceFloats);
        ++count;
    }
    for (int k = 0; k < levels; ++k) {
        auto& instances = b.visible[static_cast<std::size_t>(k)];
        if (instances.empty()) continue;
        // A highlight's outline draws each instance once per band.
        if (b.highlight) {
            const std::size_t once = instances.size();
            instances.resize(2 * once);
            std::copy_n(instances.begin(), once, instances.begin() + static_cast<std::ptrdiff_t>(once));
        }
        gl::BindBuffer(GL_ARRAY_BUFFER, b.mesh->level(k).instanceBuffer);
        // Orphan and refill: the driver need not wait for earlier draws from the buffer.
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(), GL_STREAM_DRAW);
    }
    return count;
}

// ---------------------------------------------------------------- sprites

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

// ---------------------------------------------------------------- controls

namespace {

// Page 0: the font atlas (text, solid rects); page 1: the image atlas.
void pushQuad(std::vector<float>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const glm::vec4& c, float page = 0) {
    // (u0, v0) at the top-left corner (x0, y1).
    const float v[4][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
    for (int i : {0, 1, 2, 0, 2, 3})
        out.insert(out.end(), {v[i][0], v[i][1], 0.0f, v[i][2], v[i][3], c.r, c.g, c.b, c.a, page});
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

void GlRenderer::buildControlQuads(Context& engine, const std::vector<RectTransform*>& controls, int width, int height) {
    quads_.clear();

    // Control rects are in the engine's screen pixels; map them to the framebuffer.
    const float sx = engine.screenWidth() > 0 ? static_cast<float>(width) / engine.screenWidth() : 1.0f;
    const float sy = engine.screenHeight() > 0 ? static_cast<float>(height) / engine.screenHeight() : 1.0f;
    const float wu = font_->whiteU(), wv = font_->whiteV();
    auto solid = [&](float x0, float y0, float x1, float y1, const glm::vec4& c) {
        if (c.a <= 0 || x1 <= x0 || y1 <= y0) return;
        pushQuad(quads_, x0 * sx, y0 * sy, x1 * sx, y1 * sy, wu, wv, wu, wv, c, kSolidPage);
    };

    for (RectTransform* rt : controls) {
        GameObject& go = rt->gameObject();
        glm::vec4 r = rt->screenRect();
        if (Image* image = go.getComponent<Image>().get()) {
            glm::vec4 c = clamp01(image->color);
            if (const GlImages::Region* img = images_->find(image->sprite); img && c.a > 0)
                pushQuad(quads_, r.x * sx, r.y * sy, (r.x + r.z) * sx, (r.y + r.w) * sy, img->u0, img->v0, img->u1, img->v1, c, 1);
            else if (!img)
                solid(r.x, r.y, r.x + r.z, r.y + r.w, c);
        }
        if (Slider* slider = go.getComponent<Slider>().get()) {
            float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
            if (!std::isfinite(t)) t = 0;
            float trackH = r.w * 0.5f, cy = r.y + r.w * 0.5f;
            solid(r.x, cy - trackH / 2, r.x + r.z, cy + trackH / 2, clamp01(slider->trackColor));
            float fx = r.x + r.z * t;
            solid(r.x, cy - trackH / 2, fx, cy + trackH / 2, clamp01(slider->fillColor));
            // The knob: white with a dark rim, so it shows on light panels and dark alike.
            float hw = r.w * 0.5f, rim = std::max(2.0f, r.w * 0.08f);
            solid(fx - hw, r.y, fx + hw, r.y + r.w, glm::vec4(0.14f, 0.19f, 0.24f, 1));
            solid(fx - hw + rim, r.y + rim, fx + hw - rim, r.y + r.w - rim, glm::vec4(1));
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

void GlRenderer::drawControls(Context& engine, int width, int height) {
    auto controls = engine.subsystem<EventSystem>().controlsInDrawOrder();
    if (controls.empty()) return;
    if (!fontTried_) {
        fontTried_ = true;
        std::string why;
        if (!font_->load(GlFont::fontFile(engine.config().assetsDir), why)) {
            // A damaged game font: the text is drawn in the system font it was cut from.
            std::fprintf(stderr, "spotfake: the game's font not used: %s\n", why.c_str());
            if (!font_->load(GlFont::fontFile({}), why)) std::fprintf(stderr, "spotfake: text not drawn: %s\n", why.c_str());
        }
    }
    // Text that overflows the atlas bakes again into a larger one, in the same frame.
    for (int attempt = 0; attempt < 4; ++attempt) {
        font_->beginFrame();
        buildControlQuads(engine, controls, width, height);
        if (!font_->full()) break;
    }
    if (quads_.empty()) return;

    beginUiPass(width, height);
    bindTextures();
    flushLayeredQuads();
}

// The on-screen pass: the whole framebuffer, no depth, screen pixels to clip space.
void GlRenderer::beginUiPass(int width, int height) {
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_DEPTH_TEST);
    uiWidth_ = width;
    uiHeight_ = height;
    glm::mat4 projection(1);
    projection[0][0] = 2.0f / width;
    projection[1][1] = 2.0f / height;
    projection[3][0] = -1;
    projection[3][1] = -1;
    for (auto [program, location] : {std::pair{solidProgram_, uSolidProjection_}, std::pair{imageProgram_, uImageProjection_},
                                     std::pair{fontProgram_, uFontProjection_}}) {
        gl::UseProgram(program);
        gl::UniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(projection));
    }
}

void GlRenderer::drawTextPanel(const std::vector<std::string>& lines, const glm::vec4& color, int width, int height,
                               bool atTop) {
    if (!ready_ || lines.empty() || width <= 0 || height <= 0) return;
    if (!fontTried_) {
        fontTried_ = true;
        std::string why;
        if (!font_->load(GlFont::fontFile({}), why)) std::fprintf(stderr, "spotfake: text not drawn: %s\n", why.c_str());
    }
    if (!font_->loaded()) return;
    int calls = drawCalls_;
    font_->beginFrame();
    quads_.clear();
    const int px = std::max(12, height / 48);
    GlFont::LineMetrics m = font_->metrics(px);
    const float pad = std::round(px * 0.4f);
    // Lines too long for the frame go on below, indented.
    const float maxX = static_cast<float>(width) - pad;
    float widest = 0;
    std::vector<std::vector<std::uint32_t>> texts;
    std::vector<float> starts;
    for (const auto& line : lines) {
        texts.emplace_back();
        starts.push_back(pad);
        float x = pad;
        for (std::uint32_t cp : decodeUtf8(line)) {
            const GlFont::Glyph* g = font_->glyph(cp, px);
            float advance = g ? g->advance : 0;
            if (x + advance > maxX && !texts.back().empty()) {
                widest = std::max(widest, x);
                texts.emplace_back();
                starts.push_back(pad * 4);
                x = pad * 4;
            }
            texts.back().push_back(cp);
            x += advance;
        }
        widest = std::max(widest, x);
    }
    float bandH = m.lineHeight * static_cast<float>(texts.size()) + 2 * pad;
    float y0 = atTop ? static_cast<float>(height) - bandH : 0;
    const float wu = font_->whiteU(), wv = font_->whiteV();
    pushQuad(quads_, 0, y0, std::min(static_cast<float>(width), widest + pad), y0 + bandH, wu, wv, wu, wv,
             glm::vec4(0, 0, 0, 0.7f));
    for (std::size_t li = 0; li < texts.size(); ++li) {
        float baseline = std::round(y0 + bandH - pad - m.ascent - m.lineHeight * static_cast<float>(li));
        float x = starts[li];
        for (std::uint32_t cp : texts[li]) {
            const GlFont::Glyph* g = font_->glyph(cp, px);
            if (!g) continue;
            if (!g->empty)
                pushQuad(quads_, x + g->x0, baseline + g->y0, x + g->x1, baseline + g->y1, g->u0, g->v0, g->u1, g->v1, color);
            x += g->advance;
        }
    }
    beginUiPass(width, height);
    gl::Enable(GL_BLEND);
    bindTextures();
    flushLayeredQuads();
    gl::BindVertexArray(0);
    drawCalls_ = calls;  // the frame's count stays the scene's
}

// Draws quads as they are, in one blended call (the sprites, at their own depths).
void GlRenderer::flushQuads() {
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(float)), quads_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads_.size() / kUiFloats));
    ++drawCalls_;
    quads_.clear();
}

// Draws the on-screen layer's quads as if one by one in their order, in two calls: the
// opaque solid ones first, by the program that samples nothing, each at a depth by its
// place in the order; then the rest, blended in order, where no later opaque rect covers them.
void GlRenderer::flushLayeredQuads() {
    constexpr std::size_t kQuad = 6 * kUiFloats;
    const std::size_t count = quads_.size() / kQuad;
    if (!count) return;
    auto page = [&](std::size_t q) { return quads_[q * kQuad + 9]; };
    auto opaqueSolid = [&](std::size_t q) { return page(q) == kSolidPage && quads_[q * kQuad + 8] >= 1.0f; };
    auto isText = [&](std::size_t q) { return page(q) == 0; };
    auto rectOf = [&](std::size_t q) {
        const float *a = &quads_[q * kQuad], *b = a + 2 * kUiFloats;  // opposite corners
        return glm::vec4(std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1]));
    };
    // Off the screen (a panel waiting below it): nothing to draw, and nothing to order.
    auto onScreen = [&](std::size_t q) {
        const glm::vec4 r = rectOf(q);
        return r.z > 0 && r.w > 0 && r.x < static_cast<float>(uiWidth_) && r.y < static_cast<float>(uiHeight_);
    };
    std::vector<std::size_t>& order = layerOrder_;
    order.clear();
    for (std::size_t q = 0; q < count; ++q)
        if (opaqueSolid(q) && onScreen(q)) order.push_back(q);
    const std::size_t solids = order.size();
    for (std::size_t q = 0; q < count; ++q)
        if (!opaqueSolid(q) && onScreen(q)) order.push_back(q);
    // The blended rest: every image before every text when no text lies under a later image
    // (labels sit on their buttons), else in order, run by run.
    bool imagesFirst = true;
    for (std::size_t i = solids; i < order.size() && imagesFirst; ++i) {
        if (!isText(order[i])) continue;
        const glm::vec4 t = rectOf(order[i]);
        for (std::size_t j = i + 1; j < order.size() && imagesFirst; ++j) {
            if (isText(order[j])) continue;
            const glm::vec4 r = rectOf(order[j]);
            imagesFirst = !(t.x < r.z && r.x < t.z && t.y < r.w && r.y < t.w);
        }
    }
    if (imagesFirst)
        std::stable_partition(order.begin() + static_cast<std::ptrdiff_t>(solids), order.end(),
                              [&](std::size_t q) { return !isText(q); });
    ordered_.clear();
    if (order.empty()) {
        quads_.clear();
        return;
    }
    for (std::size_t q : order) {
        // Its depth by its place in the draw order, later nearer.
        const float z = 1.0f - 2.0f * static_cast<float>(q + 1) / static_cast<float>(count + 1);
        const std::size_t first = ordered_.size();
        ordered_.insert(ordered_.end(), quads_.begin() + static_cast<std::ptrdiff_t>(q * kQuad),
                        quads_.begin() + static_cast<std::ptrdiff_t>((q + 1) * kQuad));
        for (std::size_t k = 0; k < 6; ++k) ordered_[first + k * kUiFloats + 2] = z;
    }

    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered_.size() * sizeof(float)), ordered_.data(), GL_STREAM_DRAW);
    if (solids) {
        gl::DepthMask(GL_TRUE);
        // A second layer in one frame (the debug overlay) must not sort among the first.
        if (layerDrawn_) gl::Clear(GL_DEPTH_BUFFER_BIT);
        layerDrawn_ = true;
        gl::DepthRangef(kLayerDepths[0], kLayerDepths[1]);
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LESS);
        gl::Disable(GL_BLEND);
        gl::UseProgram(solidProgram_);
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(solids * 6));
        ++drawCalls_;
        gl::Enable(GL_BLEND);
        gl::DepthMask(GL_FALSE);
    }
    for (std::size_t run = solids; run < order.size();) {
        std::size_t end = run + 1;
        while (end < order.size() && isText(order[end]) == isText(order[run])) ++end;
        gl::UseProgram(isText(order[run]) ? fontProgram_ : imageProgram_);
        gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(run * 6), static_cast<GLsizei>((end - run) * 6));
        ++drawCalls_;
        run = end;
    }
    quads_.clear();
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthRangef(kWorldDepths[0], kWorldDepths[1]);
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
