// Sections: shaders | set-up | the frame | cameras. The passes are files of their own:
// glViewPass (views and meshes), glHighlightPass, glSpritePass, glControlPass,
// glTextPanelPass (the overlay) and glReadBack.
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
#include "engine/render/glLayerCache.h"
#include "engine/render/glPassShared.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

using namespace glpass;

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
uniform vec4 uFade;      // the screen's fade: a colour c is drawn as c * uFade.a + uFade.rgb
out vec4 vColor;
// Lit per vertex: a software rasterizer pays for every pixel's work, and flat faces and
// small props look the same either way.
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    int band = gl_InstanceID < uBandSplit ? 0 : 1;
    float inflate = uOutline > 0.5 ? uInflate[band] : 0.0;
    gl_Position = uViewProj * (model * vec4(aPosition * (1.0 + inflate), 1.0));
    if (uOutline > 0.5) {
        vColor = vec4(uOutlineColor[band] * uFade.a + uFade.rgb, 1.0);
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
    vColor = vec4(clamp(c, 0.0, 1.0) * uFade.a + uFade.rgb, base.a);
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
uniform vec4 uFade;  // the screen's fade: a colour c is drawn as c * uFade.a + uFade.rgb
out vec4 vColor;
void main() {
    gl_Position = uProjection * vec4(aPosition, 1.0);
    vColor = vec4(aColor.rgb * uFade.a + uFade.rgb, aColor.a);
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
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uProjection * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The images (page 1, stored premultiplied); the solid rects have a program of their own.
// Its inputs are the text's, so that a software rasterizer builds one triangle set-up for
// the two (it builds one for each set of inputs the first time it is drawn).
const char* const kImageFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uImages;
uniform vec4 uFade;  // the screen's fade: a colour c is drawn as c * uFade.a + uFade.rgb
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    // No mipmaps: level 0, and no slopes to work out for choosing one.
    vec4 t = textureLod(uImages, vUv, 0.0);
    t.rgb = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
    fragColor = vColor * t;
    fragColor.rgb = fragColor.rgb * uFade.a + uFade.rgb;
}
)";

// Text: the glyph atlas (page 0), coverage in its one channel.
const char* const kFontFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uFade;  // the screen's fade: a colour c is drawn as c * uFade.a + uFade.rgb
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb * uFade.a + uFade.rgb, vColor.a * textureLod(uTexture, vUv, 0.0).r);
}
)";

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

// The shaders of one init, each source compiled once however many programs use it (the
// quads' vertex stage serves the images and the text, the colour stage the meshes and the
// solid rects); deleted when the programs are linked.
class ShaderSet {
public:
    ShaderSet() = default;
    ShaderSet(const ShaderSet&) = delete;
    ShaderSet& operator=(const ShaderSet&) = delete;
    ~ShaderSet() {
        for (auto& [key, shader] : shaders_) gl::DeleteShader(shader);
    }
    unsigned get(GLenum type, const char* source, std::string& why) {
        auto [it, fresh] = shaders_.try_emplace({type, source}, 0);
        if (fresh) it->second = compile(type, source, why);
        return it->second;
    }

private:
    std::map<std::pair<GLenum, const char*>, unsigned> shaders_;
};

unsigned link(ShaderSet& shaders, const char* vertex, const char* fragment, std::string& why) {
    unsigned vs = shaders.get(GL_VERTEX_SHADER, vertex, why);
    if (!vs) return 0;
    unsigned fs = shaders.get(GL_FRAGMENT_SHADER, fragment, why);
    if (!fs) return 0;
    unsigned program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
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

}  // namespace

// ---------------------------------------------------------------- set-up

GlRenderer::GlRenderer() : font_(std::make_unique<GlFont>()), images_(std::make_unique<GlImages>()) {}

void GlRenderer::prepare(Context& engine) {
    images_->setAssetsDir(engine.config().assetsDir);
    for (SpriteRenderer* s : engine.scene().componentsOfType<SpriteRenderer>())
        if (s->isVisible()) images_->find(s->sprite);
    for (RectTransform* rt : engine.subsystem<EventSystem>().controlsInDrawOrder())
        if (Image* image = rt->gameObject().getComponent<Image>().get()) images_->find(image->sprite);
}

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
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    framebufferSamples_ = 0;
    gl::GetIntegerv(GL_SAMPLES, &framebufferSamples_);
    copyFailed_ = false;
    copyCheckedSize_ = {0, 0};
    {
        ShaderSet shaders;
        meshProgram_ = link(shaders, kMeshVertex, kColorFragment, why);
        if (!meshProgram_) return false;
        imageProgram_ = link(shaders, kUiVertex, kImageFragment, why);
        if (!imageProgram_) return false;
        fontProgram_ = link(shaders, kUiVertex, kFontFragment, why);
        if (!fontProgram_) return false;
        solidProgram_ = link(shaders, kSolidVertex, kColorFragment, why);
        if (!solidProgram_) return false;
    }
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
    uMeshFade_ = gl::GetUniformLocation(meshProgram_, "uFade");
    uSolidFade_ = gl::GetUniformLocation(solidProgram_, "uFade");
    uImageFade_ = gl::GetUniformLocation(imageProgram_, "uFade");
    uFontFade_ = gl::GetUniformLocation(fontProgram_, "uFade");
    fade_ = kNoFade;
    setFadeUniforms(fade_);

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
    releaseMerged();
    releaseSharedTarget();
    gl::DeleteBuffers(1, &uiBuffer_);
    gl::DeleteVertexArrays(1, &uiVao_);
    uiBuffer_ = uiVao_ = 0;
    uiCapacity_ = 0;
    releaseLayerCache();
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

// ---------------------------------------------------------------- the frame

void GlRenderer::render(Context& engine, int width, int height) {
    drawCalls_ = 0;
    meshTriangles_ = 0;
    ++renderFrame_;
    layerDrawn_ = false;
    std::fill(std::begin(passSeconds_), std::end(passSeconds_), 0.0);
    if (!ready_ || width <= 0 || height <= 0) return;
    if (passTiming_) {
        gl::Finish();
        passMark_ = secondsNow();
    }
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
    // The control layer first: a fade over the whole screen at its end is drawn by every pass.
    endPass(Pass::Views);  // the scene gathered, as before
    prepareControls(engine, width, height);
    background = fadedBackground(background);
    endPass(Pass::Controls);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(background.r, background.g, background.b, background.a);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // The play screens' two views of one diorama may draw what they show alike once.
    sharedInstancesLastFrame_ = 0;
    if (cameras.size() != 2 || !drawSharedViews(*cameras[0], *cameras[1], viewports[0], viewports[1], width, height))
        for (std::size_t i = 0; i < cameras.size(); ++i) drawCamera(*cameras[i], viewports[i], width, height, !oneClear);
    pruneMerged();
    drawControls(width, height);
    endPass(Pass::Controls);
    gl::Disable(GL_SCISSOR_TEST);
    gl::BindVertexArray(0);
}

long GlRenderer::layerPixelsDrawnLastFrame() const { return layerCache_ ? layerCache_->pixelsDrawn : 0; }
long GlRenderer::layerPixelsCopiedLastFrame() const { return layerCache_ ? layerCache_->pixelsCopied : 0; }

const char* GlRenderer::passName(Pass pass) {
    static const char* const names[kPassCount] = {"views", "highlights", "sprites", "controls", "overlay", "read_back"};
    return names[static_cast<int>(pass)];
}

void GlRenderer::endPass(Pass pass) const {
    if (!passTiming_) return;
    gl::Finish();
    const double now = secondsNow();
    passSeconds_[static_cast<int>(pass)] += now - passMark_;
    passMark_ = now;
}

// Gathers every visible mesh and sprite into per-mesh instance lists, once per frame.
void GlRenderer::collectScene(Context& engine) {
    for (auto& b : batches_) {
        b.instances.clear();
        b.bounds.clear();
        b.owners.clear();
        b.count = 0;
    }
    auto add = [this](const void* owner, GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color, const glm::vec3& emission,
                      float lit, bool vertexColors = true) {
        // Unlit quads are seen from both sides; meshes from the front only.
        Faces faces = lit == 0 ? Faces::Both : glm::determinant(glm::mat3(model)) < 0 ? Faces::FrontMirrored : Faces::Front;
        const bool highlight = lit > 1.5f;
        const bool blended = color.a < 1.0f;
        auto [it, fresh] = batchIndex_.try_emplace({mesh, faces, highlight, blended}, batches_.size());
        if (fresh)
            batches_.push_back(
                Batch{mesh, faces, highlight, blended, {}, {}, std::vector<std::vector<float>>(mesh->levelCount()), 0, {}});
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
        b.owners.push_back(owner);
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
        add(r, mesh, model, clamp01(color), emission, pulse ? 2.0f : 1.0f, !material || material->vertexColors);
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

}  // namespace engine
