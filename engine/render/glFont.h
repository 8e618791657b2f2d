// GlFont: a TrueType font whose glyphs are baked on demand, per pixel size, into one RGBA
// atlas texture (white, coverage in alpha). A white block in the atlas's corner lets
// solid rectangles share the texture, so the whole control layer draws in one batch.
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
    // The first font found among the system fonts the game uses (IPA Gothic).
    static std::filesystem::path defaultFontFile();

    // A glyph at a pixel size, baked if new; nullptr if the atlas is full this frame
    // (it starts afresh at the next beginFrame).
    const Glyph* glyph(std::uint32_t codepoint, int pixelSize);
    LineMetrics metrics(int pixelSize) const;
    float kerning(std::uint32_t a, std::uint32_t b, int pixelSize) const;

    // Starts a frame: clears a full atlas so this frame's text bakes again.
    void beginFrame();
    // Uploads new glyphs to the GL texture (made on first use); call with a context current.
    void upload();
    unsigned texture() const { return texture_; }
    void releaseGl();  // forgets the texture (with the context still current)
    // The atlas position of the white block, for solid quads.
    float whiteU() const { return whiteUv_; }
    float whiteV() const { return whiteUv_; }

    static constexpr int kAtlasSize = 2048;

private:
    void resetAtlas();
    struct Impl;
    Impl* impl_ = nullptr;  // the stb_truetype font info
    std::vector<unsigned char> fontData_;
    std::vector<std::uint8_t> pixels_;  // RGBA, row 0 first
    std::map<std::pair<std::uint32_t, int>, Glyph> glyphs_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool full_ = false;
    bool dirty_ = true;
    unsigned texture_ = 0;
    float whiteUv_ = 0;
};

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine
