// Test helpers for damaged asset files: reading and writing bytes, and putting right the
// checksums of Ogg pages and PNG chunks after an edit, so that a damaged file gets past the
// checksum and into the parts that read what it says.
#pragma once

#include "engine/audio/OggCheck.h"
#include "engine/render/PngFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace test {

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Rewrites the checksum of every whole Ogg page (stops at the first thing that is no page).
inline void fixOggChecksums(std::vector<std::uint8_t>& b) {
    std::size_t pos = 0;
    while (pos + 27 <= b.size() && std::memcmp(&b[pos], "OggS", 4) == 0) {
        const std::size_t segments = b[pos + 26];
        if (pos + 27 + segments > b.size()) return;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s) body += b[pos + 27 + s];
        const std::size_t size = 27 + segments + body;
        if (pos + size > b.size()) return;
        std::memset(&b[pos + 22], 0, 4);
        const std::uint32_t crc = engine::vorbis::oggCrc(&b[pos], size);
        for (int k = 0; k < 4; ++k) b[pos + 22 + k] = static_cast<std::uint8_t>(crc >> (8 * k));
        pos += size;
    }
}

// Rewrites the checksum of every whole PNG chunk.
inline void fixPngChecksums(std::vector<std::uint8_t>& b) {
    std::size_t pos = 8;
    while (pos + 12 <= b.size()) {
        const std::size_t length = std::size_t{b[pos]} << 24 | std::size_t{b[pos + 1]} << 16 |
                                   std::size_t{b[pos + 2]} << 8 | b[pos + 3];
        if (length > b.size() - pos - 12) return;
        const std::uint32_t crc = engine::pngCrc(0, &b[pos + 4], length + 4);
        for (int k = 0; k < 4; ++k) b[pos + 8 + length + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
        pos += 12 + length;
    }
}

}  // namespace test
