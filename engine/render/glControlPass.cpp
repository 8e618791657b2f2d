// The control layer: images, sliders and text of the on-screen controls, over the views.
#include "engine/render/glRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/glFont.h"
#include "engine/render/glImages.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"
#include "engine/core/Context.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using namespace glpass;

namespace {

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

// An image's quad; one with an opaque core, drawn opaque, as that core (an opaque rect on
// whole pixels, which the layer's cache takes with what lies on it) and the four strips of
// the image around it. The strips keep the quad's mapping of pixels to the image, and the
// core stays a pixel inside the image's uniform texels, which filtering reads unmixed there:
// the same pixels as the quad whole.
void pushImage(std::vector<float>& out, const glm::vec4& rect, const GlImages::Region& img, const glm::vec4& c) {
    const float x0 = rect.x, y0 = rect.y, x1 = rect.z, y1 = rect.w;
    auto screenX = [&](float texel) { return x0 + (x1 - x0) * texel / static_cast<float>(img.width); };
    auto screenY = [&](float texel) { return y1 - (y1 - y0) * texel / static_cast<float>(img.height); };  // texel rows from the top
    const float cx0 = std::ceil(screenX(static_cast<float>(img.coreX0) + 1.0f)), cx1 = std::floor(screenX(static_cast<float>(img.coreX1) - 1.0f));
    const float cy0 = std::ceil(screenY(static_cast<float>(img.coreY1) - 1.0f)), cy1 = std::floor(screenY(static_cast<float>(img.coreY0) + 1.0f));
    if (!img.hasCore || c.a < 1 || !(x1 > x0 && y1 > y0) || cx1 - cx0 < 2 || cy1 - cy0 < 2) {
        pushQuad(out, x0, y0, x1, y1, img.u0, img.v0, img.u1, img.v1, c, 1);
        return;
    }
    auto u = [&](float x) { return img.u0 + (img.u1 - img.u0) * (x - x0) / (x1 - x0); };
    auto v = [&](float y) { return img.v0 + (img.v1 - img.v0) * (y1 - y) / (y1 - y0); };
    auto strip = [&](float a, float b, float cc, float d) {
        if (cc > a && d > b) pushQuad(out, a, b, cc, d, u(a), v(d), u(cc), v(b), c, 1);
    };
    strip(x0, cy1, x1, y1);   // top
    strip(x0, y0, x1, cy0);   // bottom
    strip(x0, cy0, cx0, cy1);  // left
    strip(cx1, cy0, x1, cy1);  // right
    const glm::vec4 core(img.coreColor[0] * c.r, img.coreColor[1] * c.g, img.coreColor[2] * c.b, 1);
    pushQuad(out, cx0, cy0, cx1, cy1, 0, 0, 0, 0, core, kSolidPage);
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
        x0 *= sx, y0 *= sy, x1 *= sx, y1 *= sy;
        // An opaque rect on whole pixels: the same pixels as before (those whose centres it
        // covers), and edges the layer's cache can copy.
        auto edge = [](float v) { return std::ceil(v - 0.5f); };  // a centre on an edge is inside at left and bottom
        if (c.a >= 1) x0 = edge(x0), y0 = edge(y0), x1 = edge(x1), y1 = edge(y1);
        if (x1 > x0 && y1 > y0) pushQuad(quads_, x0, y0, x1, y1, wu, wv, wu, wv, c, kSolidPage);
    };

    for (RectTransform* rt : controls) {
        GameObject& go = rt->gameObject();
        glm::vec4 r = rt->screenRect();
        if (Image* image = go.getComponent<Image>().get()) {
            glm::vec4 c = clamp01(image->color);
            if (const GlImages::Region* img = images_->find(image->sprite); img && c.a > 0)
                pushImage(quads_, glm::vec4(r.x * sx, r.y * sy, (r.x + r.z) * sx, (r.y + r.w) * sy), *img, c);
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

void GlRenderer::prepareControls(Context& engine, int width, int height) {
    controlQuads_.clear();
    auto controls = engine.subsystem<EventSystem>().controlsInDrawOrder();
    if (!controls.empty()) {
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
        controlQuads_.swap(quads_);
        quads_.clear();
    }
    const glm::vec4 fade = takeScreenFade(controlQuads_, width, height);
    if (fade != fade_) setFadeUniforms(fade);
    fade_ = fade;
}

void GlRenderer::drawControls(int width, int height) {
    quads_.swap(controlQuads_);
    controlQuads_.clear();
    if (quads_.empty()) return;

    drawLayerCache(width, height);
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
    // Runs of one program: text reads the glyphs, images the image atlas, and see-through
    // solid rects (the fades, dimmed backdrops) read nothing, since a full-screen texture read
    // is most of what a fade costs a software rasterizer.
    auto programOf = [&](std::size_t q) {
        return isText(q) ? fontProgram_ : page(q) == kSolidPage ? solidProgram_ : imageProgram_;
    };
    for (std::size_t run = solids; run < order.size();) {
        std::size_t end = run + 1;
        const unsigned program = programOf(order[run]);
        while (end < order.size() && programOf(order[end]) == program) ++end;
        gl::UseProgram(program);
        gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(run * 6), static_cast<GLsizei>((end - run) * 6));
        ++drawCalls_;
        run = end;
    }
    quads_.clear();
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthRangef(kWorldDepths[0], kWorldDepths[1]);
}

}  // namespace engine
