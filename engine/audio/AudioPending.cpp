// Placeholder until the audio module lands; removed with it.
#include "engine/audio/AudioMixer.h"
namespace engine {
void AudioMixer::advance(double) {}
}  // namespace engine
