// Small helpers for the audio tests: a temporary folder and WAV bytes built in memory.
#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest {

using TempDir = test::TempDir;

// Low byte first, as WAV numbers are little-endian: 0x1234 is appended as 34 12. Bits above the
// sixteenth are dropped.
inline void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
// Reads exactly four characters, so a tag must have at least four; that is why "fmt " carries its
// space. The terminator is not written.
inline void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A canonical WAV: RIFF header, fmt chunk, data chunk holding `data` as given.
inline std::vector<std::uint8_t> wavBytes(int format, int channels, int rate, int bits,
                                          const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> b;
    putTag(b, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: "WAVE", the fmt chunk's header
    // and body, the data chunk's header, then the samples. Empty data gives 36.
    put32(b, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()));
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400, with 4 bytes per frame in
    // the next field.
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    putTag(b, "data");
    put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace audiotest
