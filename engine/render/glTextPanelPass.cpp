// Lines of text over a dark band: the debug overlay's and a reload error's, after the frame.
#include "engine/render/glRenderer.h"

#include "engine/render/glFont.h"
#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

using namespace glpass;

// Breaks the lines into rows while measuring them, queues one dark quad and then a quad for each
// glyph with something to show, and flushes them all as one blended UI pass. Positions are pixels
// with y going up, so rows step down from the band's top edge. No lines, a frame without area or a
// font that did not load draws nothing. Measuring and drawing must ask for glyphs at the same px,
// or the text would outgrow its band.
void GlRenderer::drawTextPanel(const std::vector<std::string>& lines, const glm::vec4& color, int width, int height,
                               bool atTop) {
    if (!ready_ || lines.empty() || width <= 0 || height <= 0) return;
    // One attempt only: a failed load is reported once, and later calls leave quietly at the
    // loaded() test.
    if (!fontTried_) {
        fontTried_ = true;
        std::string why;
        if (!font_->load(GlFont::fontFile({}), why)) std::fprintf(stderr, "spotfake: text not drawn: %s\n", why.c_str());
    }
    if (!font_->loaded()) return;
    // Waiting for the earlier GPU work keeps its cost out of this pass's time.
    if (passTiming_) {
        gl::Finish();
        passMark_ = secondsNow();
    }
    int calls = drawCalls_;
    font_->beginFrame();
    clearFade();  // drawn over the frame, not under its fade
    quads_.clear();
    // A height of 1080 gives 22 pixels; 480 would give 10 and is raised to 12.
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
            // A row still empty takes its glyph even if too wide, so no blank row is made.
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
    endPass(Pass::Overlay);
}

}  // namespace engine
