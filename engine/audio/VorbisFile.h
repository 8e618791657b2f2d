// VorbisFile: decodes an Ogg Vorbis file held in memory into float samples (internal to
// the audio module; AudioClip::load reads files through it), whole or as it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct stb_vorbis;

namespace engine::vorbis {

struct Decoded {
    int sampleRate = 0;
    int channels = 0;
    std::size_t frames = 0;      // the sound's length, counted whether its samples are kept or not
    std::vector<float> samples;  // interleaved, -1..1; empty when the sound was only measured
};

// False with `why` when the bytes are not a whole Ogg Vorbis stream. Every sample is decoded
// (so a damaged stream is refused here, never while it plays); the samples are kept only when
// the stream says it holds at most `keepUpTo` of them (all channels counted).
bool decode(const std::vector<std::uint8_t>& bytes, Decoded& out, std::string& why,
            std::size_t keepUpTo = std::numeric_limits<std::size_t>::max());

// A stream decoded a chunk at a time, from bytes that decode() accepted and that outlive it.
class Stream {
public:
    Stream() = default;
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // False with `why` when the bytes are no stream that can be decoded safely.
    bool open(const std::vector<std::uint8_t>& bytes, std::string& why);
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Up to `frames` frames into `out` (interleaved), 0 at the end; a sample that decodes to
    // NaN or infinity (a damaged stream) is silence.
    int read(float* out, int frames);
    // Back to the first sample.
    void rewind();
    int error() const;

private:
    stb_vorbis* decoder_ = nullptr;
    int channels_ = 0, sampleRate_ = 0;
};

}  // namespace engine::vorbis
