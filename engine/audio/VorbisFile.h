// VorbisFile: decodes an Ogg Vorbis file held in memory into float samples (internal to
// the audio module; AudioClip::load reads files through it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::vorbis {

struct Decoded {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1..1
};

// False with `why` when the bytes are not a whole Ogg Vorbis stream.
bool decode(const std::vector<std::uint8_t>& bytes, Decoded& out, std::string& why);

}  // namespace engine::vorbis
