// Screenshots: PNG files of rendered frames.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA pixels, top row first, as a PNG; false with `why`. Writes a temporary file
// and renames it, so a failed write leaves no half file under the name.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& why);

// The rows of an image, top first: fills `rgba` (width * 4 bytes a row) with rows
// [first, first + count); false when they cannot be had.
using PngRows = std::function<bool(int first, int count, std::uint8_t* rgba)>;
// As writePng, asking for the rows a strip at a time, so that neither the whole image nor
// its compressed form is ever held: a frame's screenshot costs a few strips of memory.
bool writePngRows(const std::filesystem::path& file, int width, int height, const PngRows& rows, std::string& why);

// "screenshot-YYYYmmdd-HHMMSS.png" for a local time.
std::string screenshotFileName(std::time_t when);

}  // namespace engine
