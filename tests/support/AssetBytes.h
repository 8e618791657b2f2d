// Test helpers for damaged asset files: reading and writing bytes, and putting right the
// checksums of Ogg pages after an edit (PNG chunks: PngBytes.h), so that a damaged file gets past the
// checksum and into the parts that read what it says.
#pragma once

#include "engine/audio/OggCheck.h"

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

}  // namespace test
