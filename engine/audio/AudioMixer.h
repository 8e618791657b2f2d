// AudioMixer: the voices that play, summed into an output buffer.
//
// The main thread starts and stops voices and, once a frame (advance), copies each
// source's volume to its voices. A device callback (SDL, Web Audio) pulls samples with
// mix() from its own thread; headless, nothing pulls and advance() moves the voices on by
// the frame time, so tests see what plays and for how long.
#pragma once

#include "engine/core/Ref.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;
class ClipReader;

struct Voice {
    int id = 0;
    Ref<AudioSource> source;
    std::shared_ptr<AudioClip> clip;
    double position = 0;  // in frames of the clip
    bool loop = false;
    bool oneShot = false;
    float volume = 1;       // the source's volume, copied by the main thread
    float volumeScale = 1;  // a one-shot's own scale
    bool finished = false;  // set by the device thread at the clip's end; dropped by advance()
    std::shared_ptr<ClipReader> reader;  // an encoded clip's, made by the device thread as it first mixes the voice
};

class AudioMixer {
public:
    static constexpr int kOutputRate = 44100;

    // --- main thread ---
    int start(AudioSource& source, std::shared_ptr<AudioClip> clip, bool loop, bool oneShot, float volumeScale = 1);
    void stopSource(const AudioSource& source, bool oneShotsToo);
    bool playing(const AudioSource& source) const;
    // Copies volumes from sources, drops voices of destroyed sources, and (headless)
    // advances playback by dt.
    void advance(double dt);
    std::vector<Voice> voices() const;  // a copy of the voices still playing, for tests

    // Clips by the name scene files use, loaded once.
    void setAssetsDir(std::filesystem::path dir) { assetsDir_ = std::move(dir); }
    std::shared_ptr<AudioClip> clip(const std::string& name, std::string& why);

    // --- device thread ---
    // Sums the voices into `out` (stereo interleaved, `frames` frames), clamped to -1..1.
    void mix(float* out, int frames);
    void setDeviceAttached(bool attached);

private:
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
    bool deviceAttached_ = false;
    std::filesystem::path assetsDir_;
    std::map<std::string, std::shared_ptr<AudioClip>> clips_;
};

}  // namespace engine
