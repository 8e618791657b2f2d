#include "engine/render/glFont.h"

#include "engine/render/glFunctions.h"

#include "engine/core/AssetFile.h"
#include "engine/render/FontCheck.h"

// Third-party code: its own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>

namespace engine {

struct GlFont::Impl {
    stbtt_fontinfo info;
};

namespace {
constexpr int kWhiteBlock = 4;  // texels of the white corner block
constexpr int kPadding = 1;
}  // namespace

GlFont::GlFont() { resetAtlas(kFirstAtlasSize); }

GlFont::~GlFont() { delete impl_; }

std::filesystem::path GlFont::fontFile(const std::filesystem::path& assetsDir) {
    std::error_code ec;
    std::filesystem::path own = assetsDir / "Fonts" / "ui.ttf";
    if (!assetsDir.empty() && std::filesystem::exists(own, ec)) return own;
    const char* candidates[] = {
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
        "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
        "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    };
    for (const char* c : candidates)
        if (std::filesystem::exists(c, ec)) return c;
    return own;
}

bool GlFont::load(const std::filesystem::path& file, std::string& why) {
    // The rasteriser trusts the offsets it reads: the file is bounded and checked first.
    std::vector<unsigned char> data;
    FontSummary summary;
    if (!readAssetFile(file, kMaxFontFileBytes, data, why)) {
        why = "cannot open font " + why;
        return false;
    }
    if (!checkTrueType(data, summary, why)) {
        why = "not a TrueType font that can be drawn: " + file.string() + ": " + why;
        return false;
    }
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    auto* impl = new Impl;
    // The font info points into `data`, whose buffer moves with it into fontData_; the font
    // loaded before stays whole until this one is known to load.
    if (offset < 0 || !stbtt_InitFont(&impl->info, data.data(), offset)) {
        delete impl;
        why = "not a TrueType font: " + file.string();
        return false;
    }
    fontData_ = std::move(data);
    delete impl_;
    impl_ = impl;
    numGlyphs_ = summary.numGlyphs;
    resetAtlas(atlasSize_);
    return true;
}

void GlFont::resetAtlas(int size) {
    atlasSize_ = size;
    pending_.clear();
    // The white block, with a clear border for filtering.
    Upload white{0, 0, kWhiteBlock + kPadding, kWhiteBlock + kPadding, {}};
    white.pixels.assign(static_cast<std::size_t>(white.w) * white.h, 0);
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x) white.pixels[static_cast<std::size_t>(y) * white.w + x] = 255;
    pending_.push_back(std::move(white));
    whiteUv_ = (kWhiteBlock * 0.5f) / atlasSize_;
    glyphs_.clear();
    penX_ = kWhiteBlock + kPadding;
    penY_ = 0;
    rowHeight_ = kWhiteBlock;
    full_ = false;
}

void GlFont::beginFrame() {
    if (full_) resetAtlas(std::min(atlasSize_ * 2, kMaxAtlasSize));
}

GlFont::LineMetrics GlFont::metrics(int pixelSize) const {
    LineMetrics m;
    if (!impl_) return m;
    float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    m.ascent = ascent * scale;
    m.descent = descent * scale;
    m.lineHeight = (ascent - descent + gap) * scale;
    return m;
}

int GlFont::glyphIndex(std::uint32_t codepoint) const {
    // A character map may name a glyph the font does not have: it draws as the missing glyph.
    const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
    return index >= 0 && index < numGlyphs_ ? index : 0;
}

bool GlFont::hasGlyph(std::uint32_t codepoint) const { return impl_ && glyphIndex(codepoint) != 0; }

float GlFont::kerning(std::uint32_t a, std::uint32_t b, int pixelSize) const {
    if (!impl_) return 0;
    float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    if (!impl_->info.kern && !impl_->info.gpos) return 0;
    return stbtt_GetGlyphKernAdvance(&impl_->info, glyphIndex(a), glyphIndex(b)) * scale;
}

const GlFont::Glyph* GlFont::glyph(std::uint32_t codepoint, int pixelSize) {
    if (!impl_ || pixelSize <= 0) return nullptr;
    auto key = std::make_pair(codepoint, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    if (full_) return nullptr;

    const stbtt_fontinfo& info = impl_->info;
    float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int index = glyphIndex(codepoint);
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    g.advance = advance * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&info, index)) {
        if (w + 2 * kPadding > kMaxAtlasSize || h + 2 * kPadding > kMaxAtlasSize) return nullptr;
        if (penX_ + w + kPadding > atlasSize_) {  // next shelf
            penX_ = kPadding;
            penY_ += rowHeight_ + kPadding;
            rowHeight_ = 0;
        }
        if (penY_ + h + kPadding > atlasSize_) {
            full_ = true;
            return nullptr;
        }
        std::vector<unsigned char> coverage(static_cast<std::size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&info, coverage.data(), w, h, w, scale, scale, index);
        // The glyph and its clear border (left and top only where the atlas has room), so
        // filtering at its edges never reads what an earlier, larger atlas left there.
        int left = penX_ > 0 ? kPadding : 0, top = penY_ > 0 ? kPadding : 0;
        Upload up{penX_ - left, penY_ - top, w + left + kPadding, h + top + kPadding, {}};
        up.pixels.assign(static_cast<std::size_t>(up.w) * up.h, 0);
        for (int y = 0; y < h; ++y)
            std::copy_n(&coverage[static_cast<std::size_t>(y) * w], w, &up.pixels[static_cast<std::size_t>(y + top) * up.w + left]);
        pending_.push_back(std::move(up));
        // stb's box is y down from the baseline; the quad is y up.
        const float size = static_cast<float>(atlasSize_);
        g.x0 = static_cast<float>(x0);
        g.x1 = static_cast<float>(x1);
        g.y0 = static_cast<float>(-y1);
        g.y1 = static_cast<float>(-y0);
        g.u0 = penX_ / size;
        g.u1 = (penX_ + w) / size;
        g.v0 = penY_ / size;
        g.v1 = (penY_ + h) / size;
        g.empty = false;
        penX_ += w + kPadding;
        rowHeight_ = std::max(rowHeight_, h);
    }
    return &glyphs_.emplace(key, g).first->second;
}

void GlFont::upload() {
    // Grown: a new texture, and every glyph baked into the larger atlas goes into it (they
    // are all pending since it was made), so no frame draws its text from an empty texture.
    if (texture_ && textureSize_ != atlasSize_) {
        gl::DeleteTextures(1, &texture_);
        texture_ = 0;
        textureSize_ = 0;
    }
    if (!texture_) {
        ++textureGeneration_;
        texture_ = gl::newAtlasTexture();
        // Storage only: every texel that is ever sampled is written by an upload below.
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize_, atlasSize_, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        textureSize_ = atlasSize_;
    }
    if (pending_.empty()) return;
    gl::BindTexture(GL_TEXTURE_2D, texture_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const Upload& up : pending_)
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, up.x, up.y, up.w, up.h, GL_RED, GL_UNSIGNED_BYTE, up.pixels.data());
    pending_.clear();
}

void GlFont::releaseGl() {
    if (texture_) gl::DeleteTextures(1, &texture_);
    texture_ = 0;
    textureSize_ = 0;
    // A new texture starts empty: everything baked must be uploaded again.
    resetAtlas(atlasSize_);
}

std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    std::size_t i = 0, n = text.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        unsigned char c = byte(i);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (byte(i + k) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
