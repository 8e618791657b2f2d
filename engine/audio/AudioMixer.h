// AudioMixer: the voices that play, summed into an output buffer.
#pragma once

namespace engine {

class AudioMixer {
public:
    // Advances playback by dt when no device pulls samples (headless).
    void advance(double dt);
};

}  // namespace engine
