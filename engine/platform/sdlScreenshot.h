// Screenshots: PNG files of rendered frames.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA pixels, top row first, as a PNG; false with `why`. Writes a temporary file
// and renames it, so a failed write leaves no half file under the name.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& why);

// "screenshot-YYYYmmdd-HHMMSS.png" for a local time.
std::string screenshotFileName(std::time_t when);

}  // namespace engine
