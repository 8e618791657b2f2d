// Two views of one diorama drawn as one: the play screens show the same diorama twice, from
// cameras that move in step, differing in five objects. Where the two cameras agree (same
// rotation, projection and viewport size), every opaque instance that has a twin in the other
// view (the same mesh, look and transform relative to its camera: ViewPairing.h) is drawn once
// into a target of a viewport's size, which is then copied, colour, depth and stencil, into
// both viewports (GL ES copies nothing within one framebuffer); then each view draws its own: the differences, the see-through batches, the found objects
// and the sprites, depth-tested against what the copy brought. The vertex work of the props
// is then paid about once instead of twice, but the copy waits for the shared draw to be
// rasterized: on Mesa's software renderer the two about cancel, so it is off unless asked
// for (GlRenderer::setSharedViews).
#include "engine/render/glRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ViewPairing.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using namespace glpass;

namespace {

// A twin may stand this many pixels apart from where its view would draw it: rounding only
// (the dioramas stand hundreds of units apart), never a difference a player could see.
constexpr float kTwinPixels = 0.05f;
// Fewer triangles alike than this, and the two views are drawn whole.
constexpr long kMinSharedTriangles = 2000;
constexpr GLenum kBgra = 0x80E1;  // GL_BGRA_EXT (EXT_texture_format_BGRA8888)

bool nearlyEqual(const glm::mat4& a, const glm::mat4& b, float tolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::abs(a[c][r] - b[c][r]) <= tolerance * std::max(1.0f, std::abs(a[c][r])))) return false;
    return true;
}

}  // namespace

// The copy's terms: the default framebuffer single-sampled (a copy into a multisampled one is refused), both viewports whole on screen,
// apart and of one size; one background; the same projection, and cameras turned alike.
bool GlRenderer::viewsAgree(const View& a, const View& b, int width, int height) const {
    if (!sharedViews_ || framebufferSamples_ > 0 || copyFailed_) return false;
    const glm::ivec4 &p = a.viewport, &q = b.viewport;
    auto onScreen = [&](const glm::ivec4& r) { return r.x >= 0 && r.y >= 0 && r.z <= width && r.w <= height && r.x < r.z && r.y < r.w; };
    if (!onScreen(p) || !onScreen(q)) return false;
    if (p.z - p.x != q.z - q.x || p.w - p.y != q.w - q.y) return false;
    if (p.x < q.z && q.x < p.z && p.y < q.w && q.y < p.w) return false;
    if (clamp01(a.camera->backgroundColor) != clamp01(b.camera->backgroundColor)) return false;
    if (!nearlyEqual(a.camera->projectionMatrix(), b.camera->projectionMatrix(), 1e-6f)) return false;
    const glm::mat4 turnA = glm::mat4(glm::mat3(a.view)), turnB = glm::mat4(glm::mat3(b.view));
    return nearlyEqual(turnA, turnB, 1e-5f);
}

// Each opaque batch's instances into what the two views share and what each has of its own;
// the see-through and found batches are each view's own.
void GlRenderer::splitShared(const View& first, const View& second) {
    const float tolerance = first.pixelsPerUnit > 0 ? kTwinPixels / first.pixelsPerUnit : 0;
    sharedInstancesLastFrame_ = 0;
    for (Batch& b : batches_) {
        auto& seen0 = b.lists[SeenFirst];
        auto& seen1 = b.lists[SeenSecond];
        b.lists[Shared].clear();
        if (b.highlight || b.blended || seen0.empty() || seen1.empty() || !(tolerance > 0)) {
            b.lists[OwnFirst] = seen0;
            b.lists[OwnSecond] = seen1;
            continue;
        }
        auto describe = [&](const std::vector<Seen>& seen, const View& v, std::vector<ViewInstance>& out) {
            out.resize(seen.size());
            for (std::size_t i = 0; i < seen.size(); ++i) {
                const float* f = b.instances.data() + static_cast<std::size_t>(seen[i].index) * kInstanceFloats;
                ViewInstance& vi = out[i];
                vi.kind = static_cast<std::uint32_t>(seen[i].level);
                vi.toCamera = v.view * glm::make_mat4(f);
                std::memcpy(vi.look.data(), f + 25, sizeof(float) * vi.look.size());
                vi.radius = b.mesh->radius;
            }
        };
        describe(seen0, first, pairFirst_);
        describe(seen1, second, pairSecond_);
        paired_[0].assign(seen0.size(), 0);
        paired_[1].assign(seen1.size(), 0);
        for (auto [i, j] : pairViewInstances(pairFirst_, pairSecond_, tolerance)) {
            paired_[0][static_cast<std::size_t>(i)] = 1;
            paired_[1][static_cast<std::size_t>(j)] = 1;
            b.lists[Shared].push_back(seen0[static_cast<std::size_t>(i)]);
        }
        sharedInstancesLastFrame_ += static_cast<int>(b.lists[Shared].size());
        for (int k = 0; k < 2; ++k) {
            const auto& seen = b.lists[k == 0 ? SeenFirst : SeenSecond];
            auto& own = b.lists[k == 0 ? OwnFirst : OwnSecond];
            own.clear();
            for (std::size_t i = 0; i < seen.size(); ++i)
                if (!paired_[k][i]) own.push_back(seen[i]);
        }
    }
}

bool GlRenderer::sharedTarget(int width, int height) {
    if (sharedFramebuffer_ && sharedSize_ == glm::ivec2(width, height)) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, sharedFramebuffer_);
        return true;
    }
    releaseSharedTarget();
    gl::GenFramebuffers(1, &sharedFramebuffer_);
    gl::GenRenderbuffers(1, &sharedColor_);
    gl::GenRenderbuffers(1, &sharedDepth_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, sharedFramebuffer_);
    // The colour in the window's own layout where the context has it (blue first: Mesa's
    // window framebuffers), so the copy is a plain one; else RGBA.
    for (int i = 0; i < 8 && gl::GetError() != GL_NO_ERROR; ++i) {
    }
    gl::GenTextures(1, &sharedColorTexture_);
    gl::BindTexture(GL_TEXTURE_2D, sharedColorTexture_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, kBgra, width, height, 0, kBgra, GL_UNSIGNED_BYTE, nullptr);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sharedColorTexture_, 0);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    if (gl::GetError() != GL_NO_ERROR || gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl::DeleteTextures(1, &sharedColorTexture_);
        sharedColorTexture_ = 0;
        gl::BindRenderbuffer(GL_RENDERBUFFER, sharedColor_);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sharedColor_);
    }
    gl::BindRenderbuffer(GL_RENDERBUFFER, sharedDepth_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sharedDepth_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
    sharedSize_ = {width, height};
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    releaseSharedTarget();
    return false;
}

void GlRenderer::releaseSharedTarget() {
    if (!sharedFramebuffer_) return;
    gl::DeleteFramebuffers(1, &sharedFramebuffer_);
    gl::DeleteRenderbuffers(1, &sharedColor_);
    gl::DeleteRenderbuffers(1, &sharedDepth_);
    if (sharedColorTexture_) gl::DeleteTextures(1, &sharedColorTexture_);
    sharedFramebuffer_ = sharedColor_ = sharedColorTexture_ = sharedDepth_ = 0;
    sharedSize_ = {0, 0};
}

bool GlRenderer::drawSharedViews(Camera& firstCamera, Camera& secondCamera, const glm::ivec4& firstViewport,
                                 const glm::ivec4& secondViewport, int width, int height) {
    const View first = viewOf(firstCamera, firstViewport), second = viewOf(secondCamera, secondViewport);
    if (!viewsAgree(first, second, width, height)) return false;
    const glm::ivec4 &p = first.viewport, &q = second.viewport;
    const int w = p.z - p.x, h = p.w - p.y;
    for (Batch& b : batches_) {
        cullForCamera(b, first, b.lists[SeenFirst]);
        cullForCamera(b, second, b.lists[SeenSecond]);
    }
    splitShared(first, second);
    // The copy has a cost of its own (the driver finishes the shared draw before it copies):
    // too little alike, and the views are cheaper drawn whole.
    long sharedTriangles = 0;
    for (const Batch& b : batches_)
        for (const Seen& s : b.lists[Shared]) sharedTriangles += b.mesh->level(s.level).indexCount / 3;
    if (sharedTriangles < kMinSharedTriangles) {
        sharedInstancesLastFrame_ = 0;
        return false;
    }

    // What both share, into a target of a viewport's size, as the first camera sees it.
    const bool checked = copyChecked_[0] == p && copyChecked_[1] == q && copyCheckedSize_ == glm::ivec2(width, height);
    if (!checked)
        for (int i = 0; i < 32 && gl::GetError() != GL_NO_ERROR; ++i) {
        }  // what came before is not the copy's
    bool copied = sharedTarget(w, h);
    if (copied) {
        // Upside down, and copied back upright: a window's framebuffer keeps its top row
        // first, and a copy into it that turns rows over anyway is a plain one for the
        // software driver (an upright one redraws every pixel, as slow as the props).
        View target = first;
        target.viewport = {0, 0, w, h};
        target.viewProj = glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1)) *
                          first.viewProj;
        gl::Disable(GL_SCISSOR_TEST);
        beginView(target, w, h, true);
        flipY_ = true;
        drawLists(Shared, true, false);
        flipY_ = false;
        // Then into both viewports, colour, depth and stencil together, scissor off, so the
        // driver can take its plain copy path.
        gl::Disable(GL_SCISSOR_TEST);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const GLbitfield all = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        gl::BlitFramebuffer(0, h, w, 0, p.x, p.y, p.z, p.w, all, GL_NEAREST);
        gl::BlitFramebuffer(0, h, w, 0, q.x, q.y, q.z, q.w, all, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        // Whether the context takes the copy is asked once for each layout of the screen;
        // where it is refused, both views are drawn whole, and every later frame too.
        if (!checked) {
            copied = gl::GetError() == GL_NO_ERROR;
            if (copied) {
                copyChecked_[0] = p;
                copyChecked_[1] = q;
                copyCheckedSize_ = {width, height};
            }
        }
    }
    if (!copied) {
        copyFailed_ = true;
        releaseSharedTarget();
        sharedInstancesLastFrame_ = 0;
        for (Batch& b : batches_) {
            b.lists[OwnFirst] = b.lists[SeenFirst];
            b.lists[OwnSecond] = b.lists[SeenSecond];
        }
    }

    // Each view's own, over what the copy brought.
    for (int k = 0; k < 2; ++k) {
        const View& v = k == 0 ? first : second;
        beginView(v, width, height, !copied);
        drawLists(k == 0 ? OwnFirst : OwnSecond, true, true);
        gl::Enable(GL_BLEND);
        gl::Disable(GL_CULL_FACE);
        drawSprites(*v.camera, v.viewProj);
        endPass(Pass::Sprites);
    }
    gl::Disable(GL_DEPTH_TEST);
    return true;
}

}  // namespace engine
