/*
 * Keeps one list of voices that the main thread and a device callback share under mutex_. start()
 * adds a voice, stopSource() and advance() erase voices, and mix() sums them, moves their
 * positions and only marks the ended ones as finished. While a device is attached, advance()
 * leaves the positions to mix(); otherwise it moves them itself. The clip cache and assets folder
 * are used without the lock, so clip() belongs to the main thread.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipReader.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool sameSource(const Voice& v, const AudioSource& source) { return v.source.get() == &source; }

// Moves a voice on by `frames` clip frames; returns false when a non-looping voice ends.
bool step(Voice& v, double frames) {
    const double length = static_cast<double>(v.clip->frames());
    v.position += frames;
    if (v.position < length) return true;
    // The length test keeps fmod from dividing by zero. Wrapping keeps the overshoot: 98 + 5 in a
    // clip of 100 frames goes on at 3.
    if (!v.loop || length <= 0) return false;
    v.position = std::fmod(v.position, length);
    return true;
}

}  // namespace

int AudioMixer::start(AudioSource& source, std::shared_ptr<AudioClip> clip, bool loop, bool oneShot, float volumeScale) {
    if (!clip) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // A source plays one main clip at a time; its one-shots play on.
    if (!oneShot) std::erase_if(voices_, [&](const Voice& v) { return sameSource(v, source) && !v.oneShot; });
    Voice v;
    // Ids start at 1, so the 0 returned for a null clip never names a voice.
    v.id = nextId_++;
    v.source = Ref<AudioSource>(source);
    v.clip = std::move(clip);
    v.loop = loop && !oneShot;
    v.oneShot = oneShot;
    // Copied now because mix() may run before the next advance().
    v.volume = source.volume();
    v.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioMixer::stopSource(const AudioSource& source, bool oneShotsToo) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return sameSource(v, source) && (oneShotsToo || !v.oneShot); });
}

bool AudioMixer::playing(const AudioSource& source) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return sameSource(v, source) && !v.oneShot && !v.finished; });
}

void AudioMixer::advance(double dt) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(voices_, [&](Voice& v) {
        // The null test must come first, as the later ones use the source. A detached or inactive
        // source loses its one-shots too.
        AudioSource* source = v.source.get();
        if (!source || v.finished || !source->attached() || !source->isActiveAndEnabled()) return true;
        v.volume = source->volume();
        // Stepping here as well as in mix() would move the voice twice.
        if (deviceAttached_) return false;
        return !step(v, dt * v.clip->sampleRate);
    });
}

std::vector<Voice> AudioMixer::voices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Voice> out;
    for (const Voice& v : voices_)
        if (!v.finished) out.push_back(v);
    return out;
}

std::shared_ptr<AudioClip> AudioMixer::clip(const std::string& name, std::string& why) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    std::shared_ptr<AudioClip> clip;
    if (name.rfind("synth:", 0) == 0) {
        clip = AudioClip::synthesize(name, why);
    } else {
        std::filesystem::path relative(name);
        // Refuses an empty name, a rooted path and ".." in any place, even "a/../b", before the
        // disk is touched.
        bool escapes = name.empty() || relative.is_absolute() || relative.has_root_name() ||
                       std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
        if (escapes) {
            why = "\"" + name + "\" is not a sound name inside Sounds/";
            return nullptr;
        }
        if (assetsDir_.empty()) {
            why = "no assets folder to load Sounds/" + name + " from";
            return nullptr;
        }
        clip = AudioClip::load(assetsDir_ / "Sounds" / name, why);
    }
    // Failures are not cached, so the next request for the name tries again.
    if (!clip) return nullptr;
    clip->name = name;  // as the scene names it, so the dump writes it back
    clips_[name] = clip;
    return clip;
}

void AudioMixer::mix(float* out, int frames) {
    std::fill(out, out + 2 * static_cast<std::size_t>(std::max(0, frames)), 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        if (v.finished) continue;
        const AudioClip& clip = *v.clip;
        // The reader stays with the voice, so it carries over from one buffer to the next.
        if (clip.isEncoded() && !v.reader) v.reader = std::make_shared<ClipReader>(v.clip);
        const std::size_t length = clip.frames();
        const int channels = clip.channels;
        // A 22050 Hz clip gets a stride of 0.5, so each of its frames is used twice; positions are
        // truncated, not interpolated.
        const double stride = static_cast<double>(clip.sampleRate) / kOutputRate;
        const float gain = v.volume * v.volumeScale;
        for (int f = 0; f < frames; ++f) {
            // Checked before the read, so the frame index stays inside the clip even when the
            // stride skips past the end.
            if (v.position >= static_cast<double>(length)) {
                if (!v.loop || length == 0) {
                    v.finished = true;
                    break;
                }
                v.position = std::fmod(v.position, static_cast<double>(length));
            }
            const float* frame = clip.isEncoded() ? v.reader->frame(static_cast<std::size_t>(v.position))
                                                  : clip.samples.data() + static_cast<std::size_t>(v.position) * channels;
            float left = frame[0];
            float right = channels > 1 ? frame[1] : left;  // mono to both sides
            out[2 * f] += left * gain;
            out[2 * f + 1] += right * gain;
            v.position += stride;
        }
        // Marks a voice that ended exactly with this buffer, so playing() need not wait for
        // another mix().
        if (!v.loop && v.position >= static_cast<double>(length)) v.finished = true;
    }
    // Clamped after all voices are added, so loud ones can still cancel each other out.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::setDeviceAttached(bool attached) {
    std::lock_guard<std::mutex> lock(mutex_);
    deviceAttached_ = attached;
}

}  // namespace engine
