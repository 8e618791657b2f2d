// GlImages: the PNG images of Assets/ that sprites and on-screen images name, packed on
// first use into one RGBA atlas texture (alpha premultiplied, so filtering leaves no dark
// fringe). A white block in its corner serves plain quads. Names are paths inside the
// assets folder ("Images/home.png"); a name that fails to load is reported once and
// then drawn as a plain quad.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

class GlImages {
public:
    struct Region {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v0 at the image's top
        int width = 0, height = 0;             // the image's own pixels
    };

    explicit GlImages(std::filesystem::path assetsDir = {}) : assetsDir_(std::move(assetsDir)) { reset(); }
    void setAssetsDir(const std::filesystem::path& dir) { assetsDir_ = dir; }

    // The image's place in the atlas, loading it if new; nullptr if it cannot be used.
    const Region* find(const std::string& name);
    // The white block's centre.
    float whiteU() const { return 1.0f / kAtlasSize; }
    float whiteV() const { return 1.0f / kAtlasSize; }

    // Uploads new images to the GL texture (made on first use); needs a current context.
    void upload();
    unsigned texture() const { return texture_; }
    void releaseGl();

    static constexpr int kAtlasSize = 2048;

private:
    void reset();
    bool place(int w, int h, int& x, int& y);

    std::filesystem::path assetsDir_;
    std::vector<std::uint8_t> pixels_;  // RGBA premultiplied, row 0 first
    std::map<std::string, Region> regions_;
    std::map<std::string, bool> failed_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool dirty_ = true;
    unsigned texture_ = 0;
};

// Decodes a PNG held in memory to RGBA with straight alpha; false with `why` on failure.
bool decodePng(const std::vector<std::uint8_t>& bytes, int& width, int& height,
               std::vector<std::uint8_t>& rgba, std::string& why);

}  // namespace engine
