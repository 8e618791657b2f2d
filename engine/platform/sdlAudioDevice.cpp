/*
 * Joins the engine's mixer to the sound card through SDL. open() starts SDL's audio and a device,
 * after which SDL calls callback() whenever it needs samples, and the mixer fills them in. close()
 * undoes whatever open() got done, so it can be called at any stage and more than once.
 */
#include "engine/platform/sdlAudioDevice.h"

#include "engine/audio/AudioMixer.h"

#include <cstdio>
#include <cstring>

namespace engine {

bool SdlAudioDevice::open(AudioMixer& mixer) {
    close();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "spotfake: no sound: %s\n", SDL_GetError());
            return false;
        }
        // close() shuts the subsystem down only if it was started here.
        initedSubsystem_ = true;
    }
    // The dummy driver plays to nowhere: treat it as no device, so the mixer keeps its
    // headless timing.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0) {
        close();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Set before the device starts, because the callback reads it.
    mixer_ = &mixer;
    // No allowed changes: SDL converts to whatever the card wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        std::fprintf(stderr, "spotfake: no sound: %s\n", SDL_GetError());
        close();
        return false;
    }
    mixer.setDeviceAttached(true);
    // SDL opens devices paused; sound starts here, once the mixer knows of the device.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for the callback to finish
        device_ = 0;
        if (mixer_) mixer_->setDeviceAttached(false);
    }
    mixer_ = nullptr;
    if (initedSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedSubsystem_ = false;
    }
}

void SdlAudioDevice::setPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::callback(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // One frame is two floats, 8 bytes, so 8192 bytes ask for 1024 frames.
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    // Silence first, so the buffer is defined even without a mixer.
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    if (device->mixer_) device->mixer_->mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
