// PngFile: PNG images as the game reads them. The header is read and checked first, so an
// image is refused for its size before a pixel is decoded or a byte allocated for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An image larger than this a side is refused.
inline constexpr int kMaxImageSide = 1024;

struct PngHeader {
    int width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
};

// The signature and the IHDR chunk (its length, fields and checksum); false with `why`.
bool readPngHeader(const std::vector<std::uint8_t>& bytes, PngHeader& header, std::string& why);

// Every chunk whole and matching its checksum, IHDR first, image data, IEND last; false
// with `why`. Decodes nothing.
bool checkPngChunks(const std::vector<std::uint8_t>& bytes, std::string& why);

// Decodes a PNG held in memory to RGBA with straight alpha, refusing (from its header) one
// larger than `maxSide` a side; false with `why` on failure.
bool decodePng(const std::vector<std::uint8_t>& bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
               std::string& why, int maxSide = kMaxImageSide);

// The CRC-32 of PNG chunks (and zlib), of `size` bytes carried on from `crc`.
std::uint32_t pngCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace engine
