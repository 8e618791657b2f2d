// GlRenderer::drawCard: a frame that is one card of centred text and nothing else (the
// upright screen's "turn the phone" card). Apart from the scene's passes, so it costs the
// frame's work nothing while it is not shown.
#include "engine/render/glFont.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glRenderer.h"
#include "engine/core/Context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

// Appends two triangles of ten floats a vertex: position, texture coordinates, colour and page.
// Page 0 makes flushLayeredQuads draw them with the font program. v1 goes with y0 because atlas
// rows run downwards while screen y runs up.
void pushCardQuad(std::vector<float>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                  float v1, const glm::vec4& c) {
    const float v[4][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
    for (int i : {0, 1, 2, 0, 2, 3})
        out.insert(out.end(), {v[i][0], v[i][1], 0.0f, v[i][2], v[i][3], c.r, c.g, c.b, c.a, 0.0f});
}

}  // namespace

void GlRenderer::drawCard(Context& engine, const std::vector<std::string>& lines, const glm::vec4& background,
                          const glm::vec4& color, int width, int height) {
    if (!ready_ || width <= 0 || height <= 0) return;
    clearFade();
    gl::Viewport(0, 0, width, height);
    // A scissor left on would limit the clear to its rectangle.
    gl::Disable(GL_SCISSOR_TEST);
    gl::ClearColor(background.r, background.g, background.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The flag is shared with prepareControls, so whichever runs first makes the attempt and a
    // failure is not retried here.
    if (!fontTried_) {
        fontTried_ = true;
        std::string why;
        if (!font_->load(GlFont::fontFile(engine.config().assetsDir), why)) std::fprintf(stderr, "spotfake: text not drawn: %s\n", why.c_str());
    }
    if (lines.empty() || !font_->loaded()) return;
    font_->beginFrame();
    quads_.clear();
    // As big as fits: the longest line takes at most nine tenths of the width.
    int px = std::max(12, std::min(width, height) / 14);
    // Sums advances without kerning, exactly as the drawing loop below moves x, so the centring
    // agrees with what is drawn.
    auto lineWidth = [&](const std::string& line, int size) {
        float w = 0;
        for (std::uint32_t cp : decodeUtf8(line))
            if (const GlFont::Glyph* g = font_->glyph(cp, size)) w += g->advance;
        return w;
    };
    float widest = 0;
    for (const auto& line : lines) widest = std::max(widest, lineWidth(line, px));
    if (widest > width * 0.9f) {
        // At width 720, size 51 and a widest line of 900, this gives 51 * 648 / 900 = 36.72, so
        // 36.
        px = std::max(8, static_cast<int>(px * width * 0.9f / widest));
        // Measuring bakes glyphs; if that filled the atlas, this starts a larger one (up to the
        // maximum) before the final size is baked.
        font_->beginFrame();
    }
    GlFont::LineMetrics m = font_->metrics(px);
    const float gap = m.lineHeight * 1.3f;
    // Screen y runs up: at height 1000, two lines with a gap of 60 start at 560 and step down to
    // 500.
    float top = height / 2.0f + gap * static_cast<float>(lines.size()) / 2.0f;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float baseline = std::round(top - m.ascent - gap * static_cast<float>(li));
        float x = std::round((width - lineWidth(lines[li], px)) / 2.0f);
        for (std::uint32_t cp : decodeUtf8(lines[li])) {
            const GlFont::Glyph* g = font_->glyph(cp, px);
            if (!g) continue;
            if (!g->empty)
                pushCardQuad(quads_, x + g->x0, baseline + g->y0, x + g->x1, baseline + g->y1, g->u0, g->v0, g->u1, g->v1,
                             color);
            // Blank glyphs such as spaces push no quad but still move x.
            x += g->advance;
        }
    }
    int calls = drawCalls_;
    // Sets the projection and the screen size by which flushLayeredQuads drops quads off the
    // screen, so it must come first.
    beginUiPass(width, height);
    // flushLayeredQuads turns blending on itself only after drawing opaque solid quads, and a card
    // has none.
    gl::Enable(GL_BLEND);
    bindTextures();
    flushLayeredQuads();
    gl::BindVertexArray(0);
    // Puts the count back, so the card's own draw calls are not counted.
    drawCalls_ = calls;
}

}  // namespace engine
