// AudioSource: plays a clip through the mixer at a volume. Changing the volume changes what
// plays now, one-shots included.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

#include <memory>

namespace engine {

class AudioSource final : public Behaviour {
    SPOTFAKE_TYPE(AudioSource)
public:
    AudioSource() = default;
    // A copy (an instantiated template) plays on awake afresh.
    AudioSource(const AudioSource& other);

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1

    void play();      // (re)starts the clip; a source plays one clip at a time
    void stop();      // stops the clip and this source's one-shots
    void playOneShot();  // its own clip once, on top of what plays
    void playOneShot(const std::shared_ptr<AudioClip>& other, float volumeScale = 1);
    bool isPlaying() const;

    void OnEnable() override;  // plays the clip on the first enable if playOnAwake
    void OnDisable() override; // stops everything the source plays

private:
    float volume_ = 1;
    bool enabledBefore_ = false;
};

}  // namespace engine
