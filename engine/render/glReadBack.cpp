// The end of a frame: waiting for it, and reading its pixels back.
#include "engine/render/glRenderer.h"

#include "engine/render/glFunctions.h"
#include "engine/render/glPassShared.h"

#include <cstring>

namespace engine {

using namespace glpass;

void GlRenderer::finishFrame() const {
    if (ready_) gl::Finish();
}

std::vector<std::uint8_t> GlRenderer::readPixels(int width, int height) const {
    if (!ready_ || width <= 0 || height <= 0) return {};
    if (passTiming_) {
        gl::Finish();
        passMark_ = secondsNow();
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up; image files store the top row first.
    std::vector<std::uint8_t> row0(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(row0.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, row0.data(), row);
    }
    endPass(Pass::ReadBack);
    return pixels;
}

bool GlRenderer::readRows(int width, int height, int first, int count, std::uint8_t* rgba) const {
    if (!ready_ || width <= 0 || height <= 0 || first < 0 || count <= 0 || first + count > height || !rgba) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: the strip's lowest row is GL's row height - first - count.
    gl::ReadPixels(0, height - first - count, width, count, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    std::vector<std::uint8_t> row0(row);
    for (int y = 0; y < count / 2; ++y) {
        std::uint8_t* a = rgba + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba + static_cast<std::size_t>(count - 1 - y) * row;
        std::memcpy(row0.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, row0.data(), row);
    }
    return true;
}

}  // namespace engine
