// The control layer's cached regions (glLayerCache.h): found in the frame's quads, drawn
// into the cache where they changed, copied into the frame, and taken out of what the layer
// still draws.
#include "engine/render/glLayerCache.h"

#include "engine/render/glFont.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glImages.h"
#include "engine/render/glPassShared.h"
#include "engine/render/glRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using namespace glpass;

namespace {

constexpr std::size_t kQuad = 6 * kUiFloats;
constexpr GLenum kBgra = 0x80E1;  // GL_BGRA (GL_BGRA_EXT on GL ES)
// Pixels from which a plain opaque rect is cached on its own.
constexpr long kPlainRectCached = 4096;

bool overlaps(const glm::vec4& a, const glm::vec4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }
bool inside(const glm::vec4& a, const glm::vec4& b) { return a.x >= b.x && a.z <= b.z && a.y >= b.y && a.w <= b.w; }

// The framebuffer's pixels a rect may touch: its edges rounded outwards, clipped to `box`.
glm::ivec4 pixelsOf(const glm::vec4& r, const glm::ivec4& box) {
    return {std::clamp(static_cast<int>(std::floor(r.x)), box.x, box.z), std::clamp(static_cast<int>(std::floor(r.y)), box.y, box.w),
            std::clamp(static_cast<int>(std::ceil(r.z)), box.x, box.z), std::clamp(static_cast<int>(std::ceil(r.w)), box.y, box.w)};
}

glm::ivec4 unite(const glm::ivec4& a, const glm::ivec4& b) {
    if (a.x >= a.z || a.y >= a.w) return b;
    if (b.x >= b.z || b.y >= b.w) return a;
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// Makes the cache's texture and framebuffer; false where a copy into the frame is not to be
// had as the cheap copy it is meant to be (a multisampled frame takes no copy at all).
bool makeCacheTarget(LayerCache& c, int width, int height) {
    if (c.framebuffer) gl::DeleteFramebuffers(1, &c.framebuffer);
    if (c.texture) gl::DeleteTextures(1, &c.texture);
    c.framebuffer = c.texture = 0;
    c.width = c.height = 0;
    // The frame's own layout, where the context offers it, so the copy is a copy of rows.
    GLenum internal = GL_RGBA8, format = GL_RGBA;
    if (!gl::isEs()) {
        format = kBgra;
    } else if (const char* ext = reinterpret_cast<const char*>(gl::GetString(GL_EXTENSIONS));
               ext && std::strstr(ext, "GL_EXT_texture_format_BGRA8888")) {
        internal = format = kBgra;
    }
    gl::ActiveTexture(GL_TEXTURE2);
    gl::GenTextures(1, &c.texture);
    gl::BindTexture(GL_TEXTURE_2D, c.texture);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::GenFramebuffers(1, &c.framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.texture, 0);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        gl::DeleteFramebuffers(1, &c.framebuffer);
        gl::DeleteTextures(1, &c.texture);
        c.framebuffer = c.texture = 0;
        return false;
    }
    c.width = width;
    c.height = height;
    return true;
}

}  // namespace

void GlRenderer::drawLayerCache(int width, int height) {
    if (!layerCache_) layerCache_ = std::make_unique<LayerCache>();
    LayerCache& c = *layerCache_;
    c.pixelsDrawn = c.pixelsCopied = 0;
    if (!layerCacheOn_) return;
    if (!c.tried) {
        c.tried = true;
        GLint samples = 0;
        gl::GetIntegerv(GL_SAMPLES, &samples);
        c.usable = samples == 0;
    }
    if (!c.usable) return;

    const std::size_t count = quads_.size() / kQuad;
    auto rectOf = [&](std::size_t q) {
        const float *a = &quads_[q * kQuad], *b = a + 2 * kUiFloats;  // opposite corners
        return glm::vec4(std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1]));
    };
    auto opaqueSolid = [&](std::size_t q) { return quads_[q * kQuad + 9] == kSolidPage && quads_[q * kQuad + 8] >= 1.0f; };
    std::vector<glm::vec4> rects(count);
    for (std::size_t q = 0; q < count; ++q) rects[q] = rectOf(q);

    // A region: an opaque rect and the quads after it that lie on it. Each quad that crosses
    // its edge is drawn after the copy, so none of what lies on it may be drawn over that
    // quad; a quad before it that it covers whole is hidden, a solid one it covers in part is
    // cut to what lies outside it (the view divider behind a panel), and any other it covers
    // in part keeps it from being cached.
    constexpr int kFree = -1, kHidden = -2;
    std::vector<int> owner(count, kFree);
    struct Found {
        glm::ivec4 box;
        std::vector<std::size_t> members;
    };
    std::vector<Found> found;
    const glm::ivec4 screen{0, 0, width, height};
    long area = 0;
    std::vector<std::pair<std::size_t, glm::ivec4>> cuts;  // a solid quad, a region's box it is cut out of
    for (std::size_t i = 0; i < count; ++i) {
        if (owner[i] != kFree || !opaqueSolid(i)) continue;
        const glm::vec4 r = rects[i];  // whole pixels already (buildControlQuads)
        const glm::ivec4 box = pixelsOf(r, screen);
        if (box.x >= box.z || box.y >= box.w) continue;
        const glm::vec4 boxf(box);
        Found f{box, {i}};
        std::vector<std::size_t> crossing, hidden, cut;
        bool ok = true;
        for (std::size_t j = 0; j < count && ok; ++j) {
            if (j == i || !overlaps(rects[j], boxf)) continue;
            if (owner[j] == kHidden) continue;
            if (owner[j] >= 0) {
                ok = false;  // another region's, over this one
            } else if (j < i) {
                if (inside(rects[j], r)) hidden.push_back(j);
                else if (quads_[j * kQuad + 9] == kSolidPage) cut.push_back(j);
                else ok = false;
            } else if (inside(rects[j], r)) {
                f.members.push_back(j);
            } else {
                crossing.push_back(j);
            }
        }
        for (std::size_t j : crossing)
            for (std::size_t k : f.members)
                if (k > j && overlaps(rects[k], rects[j])) ok = false;
        const long boxArea = static_cast<long>(box.z - box.x) * (box.w - box.y);
        // A small plain rect costs less to draw than to keep, but a large one (a bar with
        // nothing on it, the views' divider) is copied for less than the layer's opaque pass
        // costs to draw it. Not under a fade: a copy is then faded by a blended rect, where a
        // drawn one is faded as it is written. The cache holds at most a screen.
        const bool keep = f.members.size() >= 2 || (boxArea >= kPlainRectCached && fade_ == kNoFade);
        if (!ok || !keep || area + boxArea > static_cast<long>(width) * height) continue;
        area += boxArea;
        for (std::size_t k : f.members) owner[k] = static_cast<int>(found.size());
        for (std::size_t k : hidden) owner[k] = kHidden;
        for (std::size_t k : cut) cuts.emplace_back(k, box);
        found.push_back(std::move(f));
    }
    if (found.empty()) return;

    // Their places in the cache: shelves as wide as the widest region, kept while the
    // regions keep their sizes.
    bool sameLayout = found.size() == c.regions.size();
    for (std::size_t n = 0; n < found.size() && sameLayout; ++n) {
        const glm::ivec4 &a = found[n].box, &b = c.regions[n].box;
        sameLayout = a.z - a.x == b.z - b.x && a.w - a.y == b.w - b.y;
    }
    if (!sameLayout) {
        int shelfWidth = 0;
        for (const Found& f : found) shelfWidth = std::max(shelfWidth, f.box.z - f.box.x);
        c.regions.assign(found.size(), LayerRegion{});
        int x = 0, y = 0, shelf = 0;
        for (std::size_t n = 0; n < found.size(); ++n) {
            const int w = found[n].box.z - found[n].box.x, h = found[n].box.w - found[n].box.y;
            if (x + w > shelfWidth) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            c.regions[n].at = {x, y};
            c.regions[n].box = glm::ivec4(-1);  // drawn afresh below
            x += w;
            shelf = std::max(shelf, h);
        }
        const int textureHeight = y + shelf;
        if ((shelfWidth != c.width || textureHeight != c.height) && !makeCacheTarget(c, shelfWidth, textureHeight)) {
            c.usable = false;
            c.regions.clear();
            return;
        }
    }

    // A new glyph or image texture: every region is drawn again from it. (bindTextures
    // uploads this frame's glyphs and images before anything is drawn.)
    bindTextures();
    const unsigned atlases[2] = {font_->textureGeneration(), images_->textureGeneration()};
    if (atlases[0] != c.atlases[0] || atlases[1] != c.atlases[1])
        for (LayerRegion& region : c.regions) region.box = glm::ivec4(-1);
    c.atlases[0] = atlases[0];
    c.atlases[1] = atlases[1];

    // What changed on each region since it was drawn: the whole of it, or the pixels of the
    // quads whose vertices changed, where they were and where they are.
    std::vector<float> now;
    bool anyDrawn = false;
    std::vector<glm::ivec4>& copied = copiedBoxes_;
    copied.clear();
    for (std::size_t n = 0; n < found.size(); ++n) {
        LayerRegion& region = c.regions[n];
        const Found& f = found[n];
        now.clear();
        for (std::size_t k : f.members)
            now.insert(now.end(), quads_.begin() + static_cast<std::ptrdiff_t>(k * kQuad),
                       quads_.begin() + static_cast<std::ptrdiff_t>((k + 1) * kQuad));
        glm::ivec4 dirty{0};
        if (region.box != f.box || region.quads.size() != now.size()) {
            dirty = f.box;
        } else {
            for (std::size_t q = 0; q < f.members.size(); ++q) {
                const float* a = &region.quads[q * kQuad];
                const float* b = &now[q * kQuad];
                if (std::memcmp(a, b, kQuad * sizeof(float)) == 0) continue;
                auto rect = [](const float* v) {
                    return glm::vec4(std::min(v[0], v[2 * kUiFloats]), std::min(v[1], v[2 * kUiFloats + 1]),
                                     std::max(v[0], v[2 * kUiFloats]), std::max(v[1], v[2 * kUiFloats + 1]));
                };
                dirty = unite(dirty, unite(pixelsOf(rect(a), f.box), pixelsOf(rect(b), f.box)));
            }
        }
        region.box = f.box;
        region.quads.swap(now);
        if (dirty.x >= dirty.z || dirty.y >= dirty.w) continue;

        // Drawn upside down (row 0 the region's top), so that the copy into the frame, whose
        // rows run the other way, moves whole rows.
        if (!anyDrawn) {
            anyDrawn = true;
            // Kept unfaded: the fade changes from frame to frame, what lies on a bar does not.
            if (fade_ != kNoFade) setFadeUniforms(kNoFade);
            gl::BindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
            gl::Viewport(0, 0, c.width, c.height);
            gl::Disable(GL_DEPTH_TEST);
            gl::Disable(GL_CULL_FACE);
            gl::Enable(GL_BLEND);
            gl::Enable(GL_SCISSOR_TEST);
            gl::BindVertexArray(uiVao_);
            gl::BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
        }
        glm::mat4 projection(1);
        projection[0][0] = 2.0f / static_cast<float>(c.width);
        projection[1][1] = -2.0f / static_cast<float>(c.height);
        projection[3][0] = 2.0f * static_cast<float>(region.at.x - f.box.x) / static_cast<float>(c.width) - 1;
        projection[3][1] = 2.0f * static_cast<float>(region.at.y + f.box.w) / static_cast<float>(c.height) - 1;
        for (auto [program, location] : {std::pair{solidProgram_, uSolidProjection_}, std::pair{imageProgram_, uImageProjection_},
                                         std::pair{fontProgram_, uFontProjection_}}) {
            gl::UseProgram(program);
            gl::UniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(projection));
        }
        gl::Scissor(region.at.x + dirty.x - f.box.x, region.at.y + f.box.w - dirty.w, dirty.z - dirty.x, dirty.w - dirty.y);
        c.pixelsDrawn += static_cast<long>(dirty.z - dirty.x) * (dirty.w - dirty.y);
        const std::vector<float>& v = region.quads;
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
        // In the layer's order, runs of one program.
        // Opaque rects unblended, as the layer draws them (blending by an alpha of one is not
        // exact in every rasterizer).
        auto kindOf = [&](std::size_t q) {
            const float page = v[q * kQuad + 9];
            return page == 0 ? 0 : page != kSolidPage ? 1 : v[q * kQuad + 8] >= 1.0f ? 3 : 2;
        };
        const unsigned programs[4] = {fontProgram_, imageProgram_, solidProgram_, solidProgram_};
        const std::size_t members = v.size() / kQuad;
        for (std::size_t run = 0; run < members;) {
            std::size_t end = run + 1;
            const int kind = kindOf(run);
            while (end < members && kindOf(end) == kind) ++end;
            if (kind == 3) gl::Disable(GL_BLEND);
            else gl::Enable(GL_BLEND);
            gl::UseProgram(programs[kind]);
            gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(run * 6), static_cast<GLsizei>((end - run) * 6));
            ++drawCalls_;
            run = end;
        }
    }

    if (anyDrawn && fade_ != kNoFade) setFadeUniforms(fade_);

    // The copies (a scissor would clip them, and make them draws), faded with the frame, and
    // the layer without what they hold.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Enable(GL_BLEND);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, c.framebuffer);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (const LayerRegion& region : c.regions) {
        const glm::ivec4& b = region.box;
        const int w = b.z - b.x, h = b.w - b.y;
        gl::BlitFramebuffer(region.at.x, region.at.y + h, region.at.x + w, region.at.y, b.x, b.y, b.z, b.w, GL_COLOR_BUFFER_BIT,
                            GL_NEAREST);
        ++drawCalls_;
        c.pixelsCopied += static_cast<long>(w) * h;
        copied.push_back(b);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    fadeCopiedPixels(copied, width, height);
    std::vector<float>& rest = layerRest_;
    rest.clear();
    std::vector<glm::vec4> pieces, next;
    for (std::size_t q = 0; q < count; ++q) {
        if (owner[q] != kFree) continue;
        const auto first = quads_.begin() + static_cast<std::ptrdiff_t>(q * kQuad);
        pieces.assign(1, rects[q]);
        for (const auto& [k, box] : cuts) {
            if (k != q) continue;
            // The rect less the box: the parts below, above, left and right of it.
            const glm::vec4 b(box);
            next.clear();
            for (const glm::vec4& p : pieces) {
                if (!overlaps(p, b)) {
                    next.push_back(p);
                    continue;
                }
                if (p.y < b.y) next.emplace_back(p.x, p.y, p.z, b.y);
                if (p.w > b.w) next.emplace_back(p.x, b.w, p.z, p.w);
                const float y0 = std::max(p.y, b.y), y1 = std::min(p.w, b.w);
                if (p.x < b.x) next.emplace_back(p.x, y0, b.x, y1);
                if (p.z > b.z) next.emplace_back(b.z, y0, p.z, y1);
            }
            pieces.swap(next);
        }
        if (pieces.size() == 1 && pieces[0] == rects[q]) {
            rest.insert(rest.end(), first, first + static_cast<std::ptrdiff_t>(kQuad));
            continue;
        }
        const glm::vec4 color(first[5], first[6], first[7], first[8]);
        for (const glm::vec4& p : pieces) pushQuad(rest, p.x, p.y, p.z, p.w, first[3], first[4], first[3], first[4], color, kSolidPage);
    }
    quads_.swap(rest);
}

void GlRenderer::releaseLayerCache() {
    if (!layerCache_) return;
    if (layerCache_->framebuffer) gl::DeleteFramebuffers(1, &layerCache_->framebuffer);
    if (layerCache_->texture) gl::DeleteTextures(1, &layerCache_->texture);
    layerCache_.reset();
}

}  // namespace engine
