// SdlAudioDevice: the sound card, 44.1 kHz stereo float, pulling samples from the
// engine's mixer on SDL's audio thread. With no device (or SDL's dummy driver) it stays
// closed and the game runs silently, its mixer advancing voices as when headless.
#pragma once

#include <SDL.h>

namespace engine {

class AudioMixer;

class SdlAudioDevice {
public:
    ~SdlAudioDevice() { close(); }
    // Opens the device and attaches it to `mixer`; false (silent) if there is none.
    bool open(AudioMixer& mixer);
    void close();
    void setPaused(bool paused);
    bool isOpen() const { return device_ != 0; }

private:
    static void callback(void* self, Uint8* stream, int bytes);
    SDL_AudioDeviceID device_ = 0;
    AudioMixer* mixer_ = nullptr;
    bool initedSubsystem_ = false;
};

}  // namespace engine
