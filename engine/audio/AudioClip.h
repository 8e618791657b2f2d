// AudioClip: a sound at a sample rate: float samples, interleaved, or (a long Ogg Vorbis
// sound, such as a tune) the file's bytes, which each voice decodes as it plays
// (ClipReader). Loaded from Ogg Vorbis or WAV files of Assets/Sounds or synthesised
// ("synth:NAME"), named as the scene names it.
#pragma once

#include "engine/core/FieldCodec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1; empty when the clip is encoded
    // A long Ogg Vorbis sound as its file's bytes, checked and decoded once on loading, and
    // its length in frames: a tune of ten seconds is a megabyte as floats, some 25 KB so.
    std::vector<std::uint8_t> encoded;
    std::size_t encodedFrames = 0;

    bool isEncoded() const { return samples.empty() && !encoded.empty(); }
    std::size_t frames() const {
        if (isEncoded()) return encodedFrames;
        return channels ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double length() const { return sampleRate ? static_cast<double>(frames()) / sampleRate : 0; }

    // Every sample, interleaved: the samples, or an encoded clip decoded whole.
    std::vector<float> decodedSamples() const;

    // Ogg Vorbis sounds longer than this (in samples, all channels) stay encoded.
    static constexpr std::size_t kEncodedAbove = 128 * 1024;

    // Reads a PCM WAV (8/16/24/32-bit integer or 32-bit float). nullptr and `why` on failure.
    static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, std::string& why);
    // Reads an Ogg Vorbis file (mono or stereo). nullptr and `why` on failure.
    static std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file, std::string& why);
    // A sound named without its extension: `stem`.ogg if there is one, else `stem`.wav.
    static std::shared_ptr<AudioClip> load(const std::filesystem::path& stem, std::string& why);
    // Built-in sounds: "synth:click", "synth:chime", "synth:music" (a looping tune), ...
    static std::shared_ptr<AudioClip> synthesize(const std::string& name, std::string& why);
};

// Scene files name clips: "click" is Assets/Sounds/click.ogg (or click.wav); "synth:click"
// is synthesised.
template <>
struct Codec<std::shared_ptr<AudioClip>> {
    static void read(const nlohmann::json& j, std::shared_ptr<AudioClip>& clip, LoadContext& ctx);
    static nlohmann::json write(const std::shared_ptr<AudioClip>& clip) {
        if (!clip) return nullptr;
        return clip->name;
    }
};

}  // namespace engine
