/*
 * Turns a component's play, stop and query calls into requests to the engine's AudioMixer, and
 * holds no record of what is playing. Starting a sound needs a clip, an owner and an active,
 * enabled object; stopping and asking need only an owner. The first enable may start the clip, and
 * a disable stops whatever the source plays.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioSource::describe(TypeBuilder<AudioSource>& type) {
    // volume is registered with its setter, so a write through the table is clamped too.
    // playOneShot is overloaded, and the cast picks the form without arguments.
    type.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .op("PlayOneShot", static_cast<void (AudioSource::*)()>(&AudioSource::playOneShot));
}

SPOTFAKE_REGISTER(AudioSource)

AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other), clip(other.clip), loop(other.loop), playOnAwake(other.playOnAwake), volume_(other.volume_) {}

void AudioSource::setVolume(float volume) {
    // NaN would silence nothing and poison the mix; treat it as silence.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::play() {
    // A disabled source plays nothing (the mixer would drop it at once anyway).
    if (!clip || !attached() || !isActiveAndEnabled()) return;
    engine().subsystem<AudioMixer>().start(*this, clip, loop, false);
}

void AudioSource::stop() {
    if (attached()) engine().subsystem<AudioMixer>().stopSource(*this, true);
}

void AudioSource::playOneShot() { playOneShot(clip, 1); }

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& other, float volumeScale) {
    if (!other || !attached() || !isActiveAndEnabled()) return;
    engine().subsystem<AudioMixer>().start(*this, other, false, true, volumeScale);
}

bool AudioSource::isPlaying() const { return attached() && engine().subsystem<AudioMixer>().playing(*this); }

void AudioSource::OnEnable() {
    bool first = !enabledBefore_;
    enabledBefore_ = true;
    // The flag is set even when playOnAwake is off, so switching that on later does not make a
    // re-enable start the clip.
    if (first && playOnAwake) play();
}

void AudioSource::OnDisable() { stop(); }

}  // namespace engine
