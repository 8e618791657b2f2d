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
}  // namespace

bool decode(const std::vector<std::uint8_t>& bytes, Decoded& out, std::string& why) {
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
    out.sampleRate = static_cast<int>(info.sample_rate);
    out.channels = info.channels;
    out.samples.clear();
    // Whole pages at a time, interleaved as they come; the stream's own end trims the tail,
    // so a loop keeps its exact length.
    // Never more than the stream's last page says it holds (and that is bounded).
    const std::size_t limit = (static_cast<std::size_t>(summary.lastGranule) + 8192) * static_cast<std::size_t>(info.channels);
    // Room for the whole sound at once: grown chunk by chunk, the samples would be copied
    // at each doubling, the old and new blocks both held, and up to half the room left
    // spare. A damaged last page may claim far more than the file holds: no more is
    // reserved than a stream of its size could decode to.
    const std::size_t claimed = static_cast<std::size_t>(summary.lastGranule) * static_cast<std::size_t>(info.channels);
    out.samples.reserve(std::min(claimed, bytes.size() * kMaxSamplesPerByte));
    float chunk[4096];
    for (;;) {
        int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk, 4096);
        if (frames <= 0) break;
        if (out.samples.size() + static_cast<std::size_t>(frames * info.channels) > limit) {
            stb_vorbis_close(v);
            out.samples.clear();
            why = "more sound than the stream's last page says it holds";
            return false;
        }
        // A damaged stream can decode to NaN or infinity, which would poison the whole mix.
        for (int i = 0; i < frames * info.channels; ++i)
            if (!std::isfinite(chunk[i])) chunk[i] = 0;
        out.samples.insert(out.samples.end(), chunk, chunk + frames * info.channels);
    }
    int bad = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    out.samples.shrink_to_fit();
    if (out.samples.empty()) {
        why = "a stream with no sound in it (decoder error " + std::to_string(bad) + ")";
        return false;
    }
    return true;
}

}  // namespace engine::vorbis
