#include "engine/audio/VorbisFile.h"

#include "engine/audio/OggCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// Third-party code: its own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace engine::vorbis {

namespace {
// Samples a byte of a stream decodes to, at most, for reserving room: Vorbis at its lowest
// rates packs some 40 samples a byte; a stream that holds more still decodes, growing as it goes.
constexpr std::size_t kMaxSamplesPerByte = 64;
constexpr int kChunkFrames = 4096;
}  // namespace

Stream::~Stream() {
    if (decoder_) stb_vorbis_close(decoder_);
}

bool Stream::open(const std::vector<std::uint8_t>& bytes, std::string& why) {
    if (decoder_) stb_vorbis_close(decoder_);
    decoder_ = nullptr;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) {
        why = "not an Ogg Vorbis stream (decoder error " + std::to_string(error) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < 8000 || info.sample_rate > 192000) {
        stb_vorbis_close(v);
        why = "an unusual stream (" + std::to_string(info.channels) + " channels at " +
              std::to_string(info.sample_rate) + " Hz)";
        return false;
    }
    decoder_ = v;
    channels_ = info.channels;
    sampleRate_ = static_cast<int>(info.sample_rate);
    return true;
}

int Stream::read(float* out, int frames) {
    if (!decoder_ || frames <= 0) return 0;
    const int got = std::max(0, stb_vorbis_get_samples_float_interleaved(decoder_, channels_, out, frames * channels_));
    // A damaged stream can decode to NaN or infinity, which would poison the whole mix.
    for (int i = 0; i < got * channels_; ++i)
        if (!std::isfinite(out[i])) out[i] = 0;
    return got;
}

void Stream::rewind() {
    if (decoder_) stb_vorbis_seek_start(decoder_);
}

int Stream::error() const { return decoder_ ? stb_vorbis_get_error(decoder_) : 0; }

bool decode(const std::vector<std::uint8_t>& bytes, Decoded& out, std::string& why, std::size_t keepUpTo) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        why = bytes.empty() ? "an empty file" : "too large a file";
        return false;
    }
    // The decoder trusts the lengths it reads: the file's structure is checked first.
    OggSummary summary;
    if (!checkOggVorbis(bytes, summary, why)) {
        why = "not an Ogg Vorbis stream that can be played (" + why + ")";
        return false;
    }
    Stream stream;
    if (!stream.open(bytes, why)) return false;
    const auto channels = static_cast<std::size_t>(stream.channels());
    out.sampleRate = stream.sampleRate();
    out.channels = stream.channels();
    out.frames = 0;
    out.samples.clear();
    // Whole pages at a time, interleaved as they come; the stream's own end trims the tail,
    // so a loop keeps its exact length.
    // Never more than the stream's last page says it holds (and that is bounded).
    const std::size_t limit = (static_cast<std::size_t>(summary.lastGranule) + 8192) * channels;
    const std::size_t claimed = static_cast<std::size_t>(summary.lastGranule) * channels;
    const bool keep = claimed <= keepUpTo;
    // Room for the whole sound at once: grown chunk by chunk, the samples would be copied
    // at each doubling, the old and new blocks both held, and up to half the room left
    // spare. A damaged last page may claim far more than the file holds: no more is
    // reserved than a stream of its size could decode to.
    if (keep) out.samples.reserve(std::min(claimed, bytes.size() * kMaxSamplesPerByte));
    float chunk[kChunkFrames * 2];
    for (;;) {
        const int frames = stream.read(chunk, kChunkFrames);
        if (frames <= 0) break;
        if ((out.frames + static_cast<std::size_t>(frames)) * channels > limit) {
            out.samples.clear();
            out.frames = 0;
            why = "more sound than the stream's last page says it holds";
            return false;
        }
        out.frames += static_cast<std::size_t>(frames);
        if (keep) out.samples.insert(out.samples.end(), chunk, chunk + static_cast<std::size_t>(frames) * channels);
    }
    const int bad = stream.error();
    out.samples.shrink_to_fit();
    if (out.frames == 0) {
        why = "a stream with no sound in it (decoder error " + std::to_string(bad) + ")";
        return false;
    }
    return true;
}

}  // namespace engine::vorbis
