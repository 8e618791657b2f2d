// GlFont: a TrueType font whose glyphs are baked on demand, per pixel size, into one
// single-channel atlas texture (coverage, a byte a texel). A full block in the atlas's
// corner lets plain rectangles (the debug overlay's band) share the text's program.
// Each glyph is baked once and uploaded as its own small rectangle; the atlas starts small
// and doubles (baking again) only when a frame's text does not fit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class GlFont {
public:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad offsets from the pen, pixels, y up
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates (v0 at the glyph's top)
        float advance = 0;
        bool empty = true;                     // nothing to draw (space)
    };
    struct LineMetrics {
        float ascent = 0, descent = 0, lineHeight = 0;  // pixels; descent negative
    };

    GlFont();
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    // Reads the font file. Needs no GL context.
    bool load(const std::filesystem::path& file, std::string& why);
    bool loaded() const { return !fontData_.empty(); }
    // The game's font in an assets folder (Fonts/ui.ttf, made by tools/images/make_font.py), else the
    // first of the system fonts it is cut from.
    static std::filesystem::path fontFile(const std::filesystem::path& assetsDir);

    // A glyph at a pixel size, baked if new; nullptr if the atlas is full this frame
    // (it starts afresh at the next beginFrame).
    const Glyph* glyph(std::uint32_t codepoint, int pixelSize);
    LineMetrics metrics(int pixelSize) const;
    // Whether the font has a glyph of its own for the code point (else it draws its box).
    bool hasGlyph(std::uint32_t codepoint) const;
    float kerning(std::uint32_t a, std::uint32_t b, int pixelSize) const;

    // Starts a frame: a full atlas grows (or, at its largest, clears) so this frame's text
    // bakes again.
    void beginFrame();
    // Uploads new glyphs to the GL texture (made on first use); call with a context current.
    void upload();
    int atlasSize() const { return atlasSize_; }
    // Some glyph did not fit this frame (the next beginFrame makes room).
    bool full() const { return full_; }
    // Glyph rectangles baked and not yet uploaded.
    std::size_t pendingUploads() const { return pending_.size(); }
    unsigned texture() const { return texture_; }
    // Counts the textures made: a new one holds only what was uploaded since.
    unsigned textureGeneration() const { return textureGeneration_; }
    void releaseGl();  // forgets the texture (with the context still current)
    // The atlas position of the white block, for solid quads.
    float whiteU() const { return whiteUv_; }
    float whiteV() const { return whiteUv_; }

    static constexpr int kFirstAtlasSize = 256;
    static constexpr int kMaxAtlasSize = 2048;

private:
    // A rectangle of the atlas to upload: coverage, row 0 first.
    struct Upload {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
    };
    void resetAtlas(int size);
    int glyphIndex(std::uint32_t codepoint) const;  // a glyph of the font, 0 when it has none
    struct Impl;
    Impl* impl_ = nullptr;  // the stb_truetype font info
    std::vector<unsigned char> fontData_;
    int numGlyphs_ = 0;
    std::map<std::pair<std::uint32_t, int>, Glyph> glyphs_;
    std::vector<Upload> pending_;
    int atlasSize_ = kFirstAtlasSize;
    int textureSize_ = 0;  // the size of texture_, 0 when there is none
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool full_ = false;
    unsigned texture_ = 0;
    unsigned textureGeneration_ = 0;
    float whiteUv_ = 0;
};

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine
