#include "engine/platform/sdlScreenshot.h"

// Third-party code: its own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <system_error>

namespace engine {

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& why) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        why = "no pixels to write";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += ".tmp";
    if (!stbi_write_png(temp.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        std::filesystem::remove(temp, ec);
        why = "cannot write " + file.string();
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        why = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::string screenshotFileName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "screenshot-%Y%m%d-%H%M%S.png", &local);
    return buffer;
}

}  // namespace engine
