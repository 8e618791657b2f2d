// GlImages: the PNG images of Assets/ that sprites and on-screen images name, packed on
// first use into one RGBA atlas texture (alpha premultiplied, so filtering leaves no dark
// fringe). A white block in its corner serves plain quads. Names are paths inside the
// assets folder ("Images/home.png"); a name that fails to load is reported once and
// then drawn as a plain quad. No copy of the whole atlas is kept: each image is uploaded
// once as its own rectangle, with a clear border, and its pixels are then let go. The atlas
// starts at a size that holds a screen's images and doubles, between frames, when one does
// not fit: until then that image draws as nothing.
#pragma once

#include "engine/render/PngFile.h"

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
        // Its opaque core, where it has one: a rect of its pixels (x0, y0 from the top, x1, y1
        // exclusive) all of one opaque colour, a third of the image or more (a panel's inside),
        // which the control layer draws as an opaque rect, and caches as one.
        bool hasCore = false;
        int coreX0 = 0, coreY0 = 0, coreX1 = 0, coreY1 = 0;
        float coreColor[3] = {0, 0, 0};
    };

    explicit GlImages(std::filesystem::path assetsDir = {}) : assetsDir_(std::move(assetsDir)) { reset(); }
    void setAssetsDir(const std::filesystem::path& dir) { assetsDir_ = dir; }

    // The image's place in the atlas, loading it if new; nullptr if it cannot be used. An
    // image that waits for the atlas to grow gets a clear region (width and height 0).
    const Region* find(const std::string& name);
    // The white block's centre.
    float whiteU() const { return 1.0f / atlasSize_; }
    float whiteV() const { return 1.0f / atlasSize_; }

    // Starts a frame: an atlas that something did not fit doubles, and its images load
    // again as they are found.
    void beginFrame();
    int atlasSize() const { return atlasSize_; }

    // Uploads new images to the GL texture (made on first use); needs a current context.
    void upload();
    unsigned texture() const { return texture_; }
    // Counts the textures made: a new one holds only what was uploaded since.
    unsigned textureGeneration() const { return textureGeneration_; }
    // Image rectangles placed and not yet uploaded.
    std::size_t pendingUploads() const { return pending_.size(); }
    // Forgets the texture and the images in it (they load again on next use).
    void releaseGl();

    static constexpr int kFirstAtlasSize = 1024;
    static constexpr int kMaxAtlasSize = 2048;

private:
    // A rectangle of the atlas to upload: RGBA premultiplied, row 0 first.
    struct Upload {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
    };
    void reset();
    bool place(int w, int h, int& x, int& y);
    void queue(int x, int y, int w, int h, const std::uint8_t* rgba, bool premultiply);
    static void findCore(const std::uint8_t* rgba, int w, int h, Region& r);

    std::filesystem::path assetsDir_;
    std::vector<Upload> pending_;
    std::map<std::string, Region> regions_;
    std::map<std::string, bool> failed_;
    Region waiting_;  // a clear texel, for images waiting for a larger atlas
    int atlasSize_ = kFirstAtlasSize;
    int textureSize_ = 0;  // the size of texture_, 0 when there is none
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool grow_ = false;
    unsigned texture_ = 0;
    unsigned textureGeneration_ = 0;
};

}  // namespace engine
