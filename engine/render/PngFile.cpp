/*
 * Checks PNG data held in memory and decodes it to RGBA through stb_image, which is compiled
 * privately into this source. Both checkPngChunks and decodePng begin with readPngHeader, and
 * chunkAt does the bounds and checksum test for any chunk they step on. checkPngChunks then walks
 * the rest of the file without decoding, while decodePng compares the size with its limit and
 * passes the bytes to stb_image. No state is kept except the checksum table, built on first use.
 */
#include "engine/render/PngFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// stb_image's own ceiling, which holds even if a caller gives decodePng a larger `maxSide`. Like
// the defines above, it must come before the include to have any effect.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <array>
#include <climits>
#include <cstring>

namespace engine {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its integers high byte first: 00 00 00 0D is 13. Each byte is widened before the
// shift, since a byte promoted to int could be shifted into the sign bit.
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// A chunk's data and type lie inside the file and its checksum matches.
bool chunkAt(const std::vector<std::uint8_t>& bytes, std::size_t pos, std::uint32_t& length, std::string& why) {
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, so 12 is the least it
    // can take. `pos` must not exceed the size, or the subtraction would wrap; both callers keep
    // to that.
    if (bytes.size() - pos < 12) return why = "the chunk at byte " + std::to_string(pos) + " is cut short", false;
    length = be32(&bytes[pos]);
    // Compared by subtraction so that a huge length cannot overflow a sum. In a file of 33 bytes
    // with the chunk at 8, 13 bytes of data fit and 14 do not.
    if (length > bytes.size() - pos - 12)
        return why = "the chunk at byte " + std::to_string(pos) + " runs past the end of the file", false;
    // The checksum covers the type and the data but not the length field, hence the start at pos +
    // 4.
    const std::uint32_t crc = pngCrc(0, &bytes[pos + 4], length + 4);
    if (crc != be32(&bytes[pos + 8 + length]))
        return why = "the chunk at byte " + std::to_string(pos) + " fails its checksum", false;
    return true;
}

}  // namespace

std::uint32_t pngCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Eight shifts, one for each bit of the byte, folding in the polynomial whenever a 1
            // drops out. Entry 128 shifts down to 1 in seven steps, and the eighth makes it
            // 0xedb88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Undoes the inversion made on return, so a result can be passed back in to continue over the
    // next bytes. A fresh checksum starts from 0.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

bool readPngHeader(const std::vector<std::uint8_t>& bytes, PngHeader& header, std::string& why) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return why = "not a PNG file", false;
    std::uint32_t length = 0;
    if (!chunkAt(bytes, 8, length, why)) return false;
    // The exact length guarantees that p[0] to p[12] below are all there. The data starts at 16: 8
    // bytes of signature, 4 of length and 4 of type.
    if (length != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
        return why = "a PNG file whose first chunk is no image header", false;
    const std::uint8_t* p = &bytes[16];
    const std::uint32_t w = be32(p), h = be32(p + 4);
    // The upper bound makes the casts to int below lossless.
    if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX)
        return why = "a PNG image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels", false;
    header.width = static_cast<int>(w);
    header.height = static_cast<int>(h);
    header.bitDepth = p[8];
    header.colorType = p[9];
    header.interlace = p[12];
    const int depth = header.bitDepth;
    bool depthOk = false;
    // PNG allows each colour type its own depths: greyscale (0) takes all five, a palette (3)
    // stops at 8 bits, and the others have 8 or 16. `header` is already filled by now, so its
    // contents count only when the method returns true.
    switch (header.colorType) {
    case 0: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2: case 4: case 6: depthOk = depth == 8 || depth == 16; break;
    default: break;
    }
    if (!depthOk || p[10] != 0 || p[11] != 0 || header.interlace > 1)
        return why = "a PNG image header with an unknown colour type, depth or method", false;
    return true;
}

// Walks from the first chunk again, so the header is seen twice: once for its fields, once as a
// link in the chain.
bool checkPngChunks(const std::vector<std::uint8_t>& bytes, std::string& why) {
    PngHeader header;
    if (!readPngHeader(bytes, header, why)) return false;
    bool data = false;
    std::size_t pos = 8;
    while (pos < bytes.size()) {
        std::uint32_t length = 0;
        if (!chunkAt(bytes, pos, length, why)) return false;
        const std::uint8_t* type = &bytes[pos + 4];
        if (std::memcmp(type, "IDAT", 4) == 0) data = true;
        if (std::memcmp(type, "IEND", 4) == 0) {
            if (!data) return why = "a PNG file with no image data", false;
            if (pos + 12 + length != bytes.size()) return why = "bytes after the PNG file's end", false;
            return true;
        }
        // chunkAt has shown that the whole chunk fits, so `pos` lands at most on the end of the
        // file. It grows by at least 12 each time, which ends the loop.
        pos += 12 + length;
    }
    return why = "a PNG file with no end (cut short)", false;
}

// The outputs are written only after decoding has succeeded, so on failure the caller's values are
// unchanged. Of the chunks, only the header's is checked here; checkPngChunks covers the rest.
bool decodePng(const std::vector<std::uint8_t>& bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
               std::string& why, int maxSide) {
    PngHeader header;
    if (!readPngHeader(bytes, header, why)) return false;
    if (header.width > maxSide || header.height > maxSide)
        return why = "a PNG image of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                     " pixels, larger than " + std::to_string(maxSide) + " pixels a side",
               false;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return why = "too large a PNG file", false;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; `n` receives the file's own channel count
    // and is not used.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) return why = std::string("not a PNG image (") + stbi_failure_reason() + ")", false;
    width = w;
    height = h;
    // Copied so that the caller owns a plain vector and stb_image's buffer can be freed at once.
    // The sizes are widened before multiplying; 1024 x 1024 pixels come to 4194304 bytes.
    rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace engine
