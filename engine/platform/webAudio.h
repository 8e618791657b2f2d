// WebAudio: the browser's sound output, pulling from the engine's mixer.
//
// Browsers allow no sound before the player touches or clicks the page, so the audio
// context is made and started on the first touch, click or key that lets it run; until
// then (and where the browser has no Web Audio at all) the mixer keeps its headless timing
// and nothing is an error.
// A script processor node pulls stereo frames at the mixer's rate from wasm on the page's
// own thread.
#pragma once

namespace engine {

class AudioMixer;

class WebAudio {
public:
    // Arms the start on the first gesture; the mixer must outlive close().
    void open(AudioMixer& mixer);
    void close();
    // Page hidden: the context is suspended; shown: it runs again.
    void setPaused(bool paused);
    // Called from the page when the context has started (or failed to: started = false).
    static void started(bool ok);

private:
    AudioMixer* mixer_ = nullptr;
};

}  // namespace engine
