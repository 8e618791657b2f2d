#include "engine/render/glImages.h"

#include "engine/render/glFunctions.h"

#include "engine/core/AssetFile.h"

#include <cstdio>
#include <cstring>

namespace engine {

namespace {
constexpr int kPad = 2;         // empty pixels around each image, so filtering never bleeds
}  // namespace

void GlImages::reset() {
    pending_.clear();
    regions_.clear();
    // The white block: 3x3 pixels at the corner; its centre pixel is sampled.
    const std::vector<std::uint8_t> white(3 * 3 * 4, 255);
    queue(0, 0, 3, 3, white.data(), false);
    // The white block's clear right border, for images that wait.
    const float size = static_cast<float>(atlasSize_);
    waiting_ = Region{3.5f / size, 1.5f / size, 3.5f / size, 1.5f / size, 0, 0};
    penX_ = 3 + kPad;
    penY_ = 0;
    rowHeight_ = 3;
}

void GlImages::beginFrame() {
    if (!grow_) return;
    grow_ = false;
    atlasSize_ = std::min(atlasSize_ * 2, kMaxAtlasSize);
    reset();
}

// Queues an image for upload with a clear pixel on every side that lies inside the atlas:
// the texture's other texels are never written, so the border is what filtering at the
// image's edge reads.
void GlImages::queue(int x, int y, int w, int h, const std::uint8_t* rgba, bool premultiply) {
    const int left = x > 0 ? 1 : 0, top = y > 0 ? 1 : 0;
    const int right = x + w < atlasSize_ ? 1 : 0, bottom = y + h < atlasSize_ ? 1 : 0;
    Upload up;
    up.x = x - left;
    up.y = y - top;
    up.w = w + left + right;
    up.h = h + top + bottom;
    up.pixels.assign(static_cast<std::size_t>(up.w) * up.h * 4, 0);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* s = rgba + static_cast<std::size_t>(row) * w * 4;
        std::uint8_t* d = &up.pixels[(static_cast<std::size_t>(row + top) * up.w + left) * 4];
        for (int col = 0; col < w; ++col, s += 4, d += 4) {
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c) d[c] = premultiply ? static_cast<std::uint8_t>((s[c] * a + 127) / 255) : s[c];
            d[3] = static_cast<std::uint8_t>(a);
        }
    }
    pending_.push_back(std::move(up));
}

bool GlImages::place(int w, int h, int& x, int& y) {
    if (penX_ + w + kPad > atlasSize_) {
        penX_ = 0;
        penY_ += rowHeight_ + kPad;
        rowHeight_ = 0;
    }
    if (penY_ + h + kPad > atlasSize_) return false;
    x = penX_;
    y = penY_;
    penX_ += w + kPad;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

const GlImages::Region* GlImages::find(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = regions_.find(name); it != regions_.end()) return &it->second;
    if (failed_.count(name)) return nullptr;
    if (grow_) return &waiting_;  // loads into the larger atlas next frame
    auto fail = [&](const std::string& why) -> const Region* {
        failed_[name] = true;
        std::fprintf(stderr, "spotfake: image \"%s\" not drawn: %s\n", name.c_str(), why.c_str());
        return nullptr;
    };
    std::filesystem::path relative(name);
    for (const auto& part : relative)
        if (part == "..") return fail("not a path inside the assets folder");
    if (relative.is_absolute() || relative.has_root_name())
        return fail("not a path inside the assets folder");
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readAssetFile(assetsDir_ / relative, kMaxImageFileBytes, bytes, why)) return fail(why);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!decodePng(bytes, w, h, rgba, why)) return fail(why);
    int x = 0, y = 0;
    if (!place(w, h, x, y)) {
        if (atlasSize_ >= kMaxAtlasSize) return fail("the image atlas is full");
        grow_ = true;  // at the next frame; positions found this frame stay as they are
        return &waiting_;
    }
    queue(x, y, w, h, rgba.data(), true);
    const float size = static_cast<float>(atlasSize_);
    Region r{x / size, y / size, (x + w) / size, (y + h) / size, w, h};
    findCore(rgba.data(), w, h, r);
    return &regions_.emplace(name, r).first->second;
}

// The largest rect about the centre pixel, grown a row or column at a time, whose pixels are
// all the centre's opaque colour.
void GlImages::findCore(const std::uint8_t* rgba, int w, int h, Region& r) {
    if (w < 8 || h < 8) return;
    auto at = [&](int x, int y) { return rgba + (static_cast<std::size_t>(y) * w + x) * 4; };
    const std::uint8_t* centre = at(w / 2, h / 2);
    if (centre[3] != 255) return;
    auto same = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (std::memcmp(at(x, y), centre, 4) != 0) return false;
        return true;
    };
    int x0 = w / 2, y0 = h / 2, x1 = x0 + 1, y1 = y0 + 1;
    for (bool grew = true; grew;) {
        grew = false;
        if (x0 > 0 && same(x0 - 1, y0, x0, y1)) --x0, grew = true;
        if (x1 < w && same(x1, y0, x1 + 1, y1)) ++x1, grew = true;
        if (y0 > 0 && same(x0, y0 - 1, x1, y0)) --y0, grew = true;
        if (y1 < h && same(x0, y1, x1, y1 + 1)) ++y1, grew = true;
    }
    if (3L * (x1 - x0) * (y1 - y0) < static_cast<long>(w) * h) return;
    r.hasCore = true;
    r.coreX0 = x0, r.coreY0 = y0, r.coreX1 = x1, r.coreY1 = y1;
    for (int c = 0; c < 3; ++c) r.coreColor[c] = centre[c] / 255.0f;
}

void GlImages::upload() {
    if (texture_ && textureSize_ != atlasSize_) {  // grown: a new texture, the images again
        gl::DeleteTextures(1, &texture_);
        texture_ = 0;
    }
    if (!texture_) {
        ++textureGeneration_;
        texture_ = gl::newAtlasTexture();
        // Storage only: every texel that is ever sampled is written by an upload below.
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize_, atlasSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        textureSize_ = atlasSize_;
    }
    gl::BindTexture(GL_TEXTURE_2D, texture_);
    if (pending_.empty()) return;
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const Upload& up : pending_)
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, up.x, up.y, up.w, up.h, GL_RGBA, GL_UNSIGNED_BYTE, up.pixels.data());
    pending_.clear();
}

void GlImages::releaseGl() {
    if (texture_) gl::DeleteTextures(1, &texture_);
    texture_ = 0;
    textureSize_ = 0;
    reset();
}

}  // namespace engine
