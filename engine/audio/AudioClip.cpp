// WAV and Ogg reading, the built-in synthesised sounds, and the clip field codec.
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/VorbisFile.h"
#include "engine/core/AssetFile.h"
#include "engine/core/Context.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace engine {

namespace {

// --- WAV ---

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Reads byte by byte, lowest byte first, so neither alignment nor the host's byte order matters:
// 44 AC gives 0xAC44, which is 44100. The caller makes sure that the bytes exist.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A view into the file's bytes that owns nothing, so it must not outlive the vector given to
// parseWav. A null data pointer means the chunk has not been met yet; a chunk that is present but
// empty has a pointer and size 0.
struct Chunk {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Turns one stored sample into a float. Integers are divided by half their range and so land in
// -1..1, while finite floats pass unchanged, even beyond that range. It relies on parseWav having
// checked the sample size and the bounds.
float decodeSample(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, sizeof f);
        return std::isfinite(f) ? f : 0.0f;  // a NaN would poison the whole mix
    }
    switch (bits) {
    // 8-bit samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255 becomes
    // about 0.992.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(u16(p)) / 32768.0f;
    case 24: {
        // The three bytes go into the top of a 32-bit word, so the shift back down copies the sign
        // bit: FF FF FF becomes 0xFFFFFF00 and then -1, not 16777215.
        std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                   static_cast<std::uint32_t>(p[1]) << 16 |
                                                   static_cast<std::uint32_t>(p[2]) << 24) >> 8;
        return v / 8388608.0f;
    }
    // Only 32 bits can arrive here. The division is done in double, so rounding to float happens
    // once, at the end.
    default: return static_cast<float>(static_cast<std::int32_t>(u32(p)) / 2147483648.0);
    }
}

// Walks all the chunks first, then checks the format, and allocates the clip only when nothing can
// fail any more on the format's side. The first problem found is put in `why`. An empty data chunk
// is accepted and gives a clip of no frames; the name is left for loadWav to set.
std::shared_ptr<AudioClip> parseWav(const std::vector<std::uint8_t>& bytes, std::string& why) {
    const std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return nullptr;
    }
    Chunk fmt, data;
    std::size_t pos = 12;
    while (pos < n) {
        if (n - pos < 8) {
            why = "truncated chunk header at byte " + std::to_string(pos);
            return nullptr;
        }
        const std::uint8_t* header = bytes.data() + pos;
        std::size_t size = u32(header + 4);
        pos += 8;
        // Compares with what remains instead of adding size to pos, so a huge claimed size cannot
        // wrap round. pos is at most n here, because the header check above left at least 8 bytes.
        if (size > n - pos) {
            why = "chunk \"" + std::string(reinterpret_cast<const char*>(header), 4) + "\" claims " +
                  std::to_string(size) + " bytes but only " + std::to_string(n - pos) + " remain (truncated)";
            return nullptr;
        }
        // The first chunk of each kind counts and later ones are skipped, as are unknown kinds.
        // The two may come in either order, since nothing is interpreted until the walk ends.
        if (std::memcmp(header, "fmt ", 4) == 0 && !fmt.data) fmt = {bytes.data() + pos, size};
        if (std::memcmp(header, "data", 4) == 0 && !data.data) data = {bytes.data() + pos, size};
        // A chunk of 5 bytes moves pos by 6. If the last chunk is odd and its padding byte is
        // absent, pos ends at n + 1, which simply ends the loop.
        pos += size + (size & 1);  // chunks are padded to an even size
    }
    if (!fmt.data) {
        why = "no fmt chunk";
        return nullptr;
    }
    if (!data.data) {
        why = "no data chunk";
        return nullptr;
    }
    // The fields read below reach up to byte 15 of the chunk.
    if (fmt.size < 16) {
        why = "fmt chunk too short (" + std::to_string(fmt.size) + " bytes)";
        return nullptr;
    }
    std::uint16_t format = u16(fmt.data);
    int channels = u16(fmt.data + 2);
    std::uint32_t rate = u32(fmt.data + 4);
    int blockAlign = u16(fmt.data + 12);
    int bits = u16(fmt.data + 14);
    // Here the real format code sits further on, at bytes 24 and 25, hence the need for 26 bytes.
    // The code found there goes through the same checks as a plain one.
    if (format == kFormatExtensible) {
        if (fmt.size < 26) {
            why = "extensible fmt chunk too short";
            return nullptr;
        }
        format = u16(fmt.data + 24);  // the first two bytes of the sub-format GUID
    }
    bool isFloat = format == kFormatFloat;
    if (format != kFormatPcm && !isFloat) {
        why = "unsupported sample format " + std::to_string(format) + " (only PCM and 32-bit float)";
        return nullptr;
    }
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        why = "unsupported " + std::string(isFloat ? "float" : "PCM") + " sample size of " + std::to_string(bits) + " bits";
        return nullptr;
    }
    if (channels < 1) {
        why = "no channels";
        return nullptr;
    }
    // The upper limit also keeps the later cast to int in range.
    if (rate < 1 || rate > 1'000'000) {
        why = "bad sample rate " + std::to_string(rate);
        return nullptr;
    }
    const int bytesPerSample = bits / 8;
    // Stereo 16-bit must give 2 * 2 = 4. As channels and bytesPerSample are both at least 1 by
    // now, a match also proves that blockAlign is not zero, which the remainder below depends on.
    if (blockAlign != channels * bytesPerSample) {
        why = "block align " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
              " channels of " + std::to_string(bits) + " bits";
        return nullptr;
    }
    if (data.size % static_cast<std::size_t>(blockAlign) != 0) {
        why = "data chunk of " + std::to_string(data.size) + " bytes is not a whole number of " +
              std::to_string(blockAlign) + "-byte frames";
        return nullptr;
    }

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(rate);
    clip->channels = channels;
    // Counts samples over all channels, not frames: 400 bytes of stereo 16-bit are 200 samples, or
    // 100 frames.
    const std::size_t count = data.size / static_cast<std::size_t>(bytesPerSample);
    clip->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        clip->samples[i] = decodeSample(data.data + i * static_cast<std::size_t>(bytesPerSample), bits, isFloat);
    return clip;
}

// --- synthesised sounds (mono, 44.1 kHz, deterministic) ---

constexpr int kSynthRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Equal temperament around note 69 at 440 Hz; 12 steps double the pitch, so 81 gives 880 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// 30 ms, or 1323 samples. The decay has reached about exp(-5.4) = 0.0045 at the end, so no
// fade-out is needed. Dividing by 1.4, the sum of the two sine weights, keeps the peak within 0.6.
std::vector<float> makeClick() {
    const int n = kSynthRate * 30 / 1000;
    std::vector<float> s(n);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSynthRate;
        double env = std::exp(-t * 180.0);
        s[i] = static_cast<float>(0.6 * env * (std::sin(kTwoPi * 1800.0 * t) + 0.4 * std::sin(kTwoPi * 3100.0 * t)) / 1.4);
    }
    return s;
}

std::vector<float> makeChime() {
    // Two bell notes a fifth apart, the second a little later: the "found it" sound.
    const int n = kSynthRate * 9 / 10;
    std::vector<float> s(n);
    const double notes[2] = {noteHz(84), noteHz(91)};
    const double starts[2] = {0.0, 0.09};
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSynthRate;
        double v = 0;
        for (int k = 0; k < 2; ++k) {
            double u = t - starts[k];
            if (u < 0) continue;
            // Each note ramps up over its first 4 ms and then dies away. The 2.76 partial has a
            // further decay of its own, so the tone starts bright and turns purer.
            double attack = std::min(1.0, u / 0.004);
            double env = attack * std::exp(-u * 5.0);
            v += env * (std::sin(kTwoPi * notes[k] * u) + 0.3 * std::sin(kTwoPi * notes[k] * 2.76 * u) * std::exp(-u * 6.0));
        }
        // At 0.9 s the first note is still at about exp(-4.5) = 0.011, so the last 20 ms (882
        // samples) are faded to avoid a click at the cut.
        double fadeOut = std::min(1.0, (n - i) / (0.02 * kSynthRate));
        s[i] = static_cast<float>(0.3 * v * fadeOut);
    }
    return s;
}

std::vector<float> makeWhoosh() {
    // Noise through a low-pass whose cut-off sweeps up and down, under a swell.
    const int n = kSynthRate / 2;
    std::vector<float> s(n);
    std::uint32_t state = 0x12345678u;
    double low = 0;
    for (int i = 0; i < n; ++i) {
        // A linear congruential generator that wraps at 32 bits. The fixed seed makes every run
        // produce the same samples.
        state = state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, 0 to 16777215, mapped to -1 up to just under 1.
        double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        double x = static_cast<double>(i) / n;
        double swell = std::sin(std::numbers::pi * x);
        double cutoff = 0.02 + 0.25 * swell;
        // A one-pole low-pass: low moves towards the noise by a fraction that goes from 0.02 to
        // 0.27 and back. Being a weighted average of values in -1..1, it stays in that range.
        low += cutoff * (noise - low);
        s[i] = static_cast<float>(0.7 * swell * swell * low);
    }
    return s;
}

std::vector<float> makeMusic() {
    // Eight seconds at 120 beats a minute: a pentatonic melody in eighth notes over a bass
    // of root notes. Every note ends inside the loop, so it loops without a click.
    constexpr int kBeats = 16;
    constexpr double kBeat = 0.5;
    const int n = static_cast<int>(kBeats * kBeat * kSynthRate);
    std::vector<float> s(n, 0.0f);
    // Note numbers for noteHz, one for each eighth note; -1 is a rest.
    const int melody[32] = {72, 74, 76, 79, 76, 74, 72, 69, 72, 74, 76, 79, 81, 79, 76, 74,
                            76, 79, 81, 84, 81, 79, 76, 74, 72, 74, 76, 74, 72, 69, 72, -1};
    const int bass[4] = {48, 45, 41, 43};  // C, A, F, G
    // Adds a note onto what is already in the buffer, so melody and bass overlap freely. A soft
    // note decays more slowly and has no octave overtone. The test against n stops a note that
    // would run past the buffer.
    auto addNote = [&](double start, double length, double hz, double gain, bool soft) {
        int first = static_cast<int>(start * kSynthRate);
        int count = static_cast<int>(length * kSynthRate);
        for (int i = 0; i < count && first + i < n; ++i) {
            double t = static_cast<double>(i) / kSynthRate;
            double attack = std::min(1.0, t / 0.01);
            double release = std::min(1.0, (count - i) / (0.03 * kSynthRate));
            double env = attack * release * std::exp(-t * (soft ? 1.5 : 4.0));
            double tone = std::sin(kTwoPi * hz * t) + (soft ? 0.0 : 0.25 * std::sin(kTwoPi * 2 * hz * t));
            s[first + i] += static_cast<float>(gain * env * tone);
        }
    };
    // A melody note sounds for 0.2375 s of its 0.25 s step, so its release ends before the next
    // one starts. The last bass note ends at 7.5 + 0.45 = 7.95 s, inside the 8 s loop.
    for (int k = 0; k < 32; ++k)
        if (melody[k] >= 0) addNote(k * kBeat / 2, kBeat / 2 * 0.95, noteHz(melody[k]), 0.18, false);
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat)
            addNote((bar * 4 + beat) * kBeat, kBeat * 0.9, noteHz(bass[bar]), beat % 2 ? 0.10 : 0.14, true);
    return s;
}

}  // namespace


// Decoding with the kEncodedAbove limit both checks the file and chooses the form of the clip: if
// no samples come back, the clip keeps the file's bytes and the frame count, else it keeps the
// samples.
std::shared_ptr<AudioClip> AudioClip::loadOgg(const std::filesystem::path& file, std::string& why) {
    std::vector<std::uint8_t> bytes;
    if (!readAssetFile(file, kMaxSoundFileBytes, bytes, why)) return nullptr;
    vorbis::Decoded decoded;
    if (!vorbis::decode(bytes, decoded, why, kEncodedAbove)) {
        why = file.filename().string() + ": " + why;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->sampleRate = decoded.sampleRate;
    clip->channels = decoded.channels;
    if (decoded.samples.empty()) {
        clip->encoded = std::move(bytes);
        clip->encoded.shrink_to_fit();
        clip->encodedFrames = decoded.frames;
    } else {
        clip->samples = std::move(decoded.samples);
    }
    return clip;
}

// Returns a fresh vector each time, and for an encoded clip decodes the whole sound again, this
// time without the limit. A failed decode gives an empty vector and the reason is dropped.
std::vector<float> AudioClip::decodedSamples() const {
    if (!isEncoded()) return samples;
    vorbis::Decoded decoded;
    std::string why;
    if (!vorbis::decode(encoded, decoded, why)) return {};
    return std::move(decoded.samples);
}

// The extension is appended, not replaced, so "step.1" looks for "step.1.ogg". An Ogg file that
// exists but fails to load is an error; the WAV beside it is not tried.
std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& stem, std::string& why) {
    std::filesystem::path ogg = stem, wav = stem;
    ogg += ".ogg";
    wav += ".wav";
    std::error_code ec;
    if (std::filesystem::exists(ogg, ec)) return loadOgg(ogg, why);
    if (std::filesystem::exists(wav, ec)) return loadWav(wav, why);
    why = "no " + ogg.filename().string() + " or " + wav.filename().string() + " in " + stem.parent_path().string();
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file, std::string& why) {
    std::vector<std::uint8_t> bytes;
    if (!readAssetFile(file, kMaxSoundFileBytes, bytes, why)) return nullptr;
    auto clip = parseWav(bytes, why);
    if (!clip) {
        why = file.filename().string() + ": " + why;
        return nullptr;
    }
    clip->name = file.stem().string();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::synthesize(const std::string& name, std::string& why) {
    const std::string prefix = "synth:";
    // The prefix is optional on input, but the clip's name always carries it: "click" and
    // "synth:click" both give "synth:click".
    std::string base = name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
    std::vector<float> samples;
    if (base == "click") samples = makeClick();
    else if (base == "chime") samples = makeChime();
    else if (base == "whoosh") samples = makeWhoosh();
    else if (base == "music") samples = makeMusic();
    else {
        why = "no built-in sound \"" + name + "\" (there are synth:click, synth:chime, synth:whoosh, synth:music)";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = prefix + base;
    clip->sampleRate = kSynthRate;
    clip->channels = 1;
    clip->samples = std::move(samples);
    return clip;
}

// Null clears the field, while a wrong type or a failed load reports an error and leaves the old
// clip in place. Going through the mixer's cache lets fields with the same name share one clip.
void Codec<std::shared_ptr<AudioClip>>::read(const nlohmann::json& j, std::shared_ptr<AudioClip>& clip,
                                              LoadContext& ctx) {
    if (j.is_null()) {
        clip = nullptr;
        return;
    }
    if (!j.is_string()) return ctx.error("a sound clip name (\"click\" or \"synth:click\") or null", j);
    std::string why;
    auto loaded = ctx.engine().subsystem<AudioMixer>().clip(j.get<std::string>(), why);
    if (!loaded) return ctx.error("a sound clip that loads (" + why + ")", j);
    clip = std::move(loaded);
}

}  // namespace engine
