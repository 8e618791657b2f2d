#include "engine/audio/AudioMixer.h"

namespace engine {

void AudioMixer::advance(double) {}

}  // namespace engine
