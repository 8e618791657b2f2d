// OggCheck: the structure of an Ogg Vorbis file, checked before the decoder sees it (the
// decoder trusts the lengths it reads). Every page must be whole and carry its own checksum;
// the first three packets must be the Vorbis identification, comment and setup headers, each
// length in them inside its packet; the stream must end within a bounded number of samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::vorbis {

// The longest sound a file may hold, in sample frames: six minutes at 44.1 kHz (64 MB of
// samples a channel once decoded).
inline constexpr std::uint64_t kMaxSoundFrames = std::uint64_t{1} << 24;

struct OggSummary {
    int channels = 0;
    int sampleRate = 0;
    std::uint64_t lastGranule = 0;  // the stream's length in sample frames, by its last page
};

// False with `why` when the bytes are no sound stream that can be decoded safely.
bool checkOggVorbis(const std::vector<std::uint8_t>& bytes, OggSummary& summary, std::string& why);

// The Ogg page checksum (CRC-32, polynomial 0x04c11db7, no reflection) of `size` bytes.
std::uint32_t oggCrc(const std::uint8_t* data, std::size_t size);
// The same checksum carried on over more bytes.
std::uint32_t oggCrcUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace engine::vorbis
