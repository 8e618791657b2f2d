// The PNG half of AssetBytes.h (the renderer's floor): putting right the checksums of PNG
// chunks after an edit.
#pragma once

#include "engine/render/PngFile.h"
#include "support/AssetBytes.h"

namespace test {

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
