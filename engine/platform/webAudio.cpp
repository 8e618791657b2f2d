#include "engine/platform/webAudio.h"

#include "engine/audio/AudioMixer.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

AudioMixer* gMixer = nullptr;
std::vector<float> gBuffer;

constexpr int kFramesPerPull = 2048;  // ~46 ms at 44.1 kHz: no gaps on a busy phone

// The context and its pull node live on the page; wasm is asked for samples each block.
// Only some events let a page start sound (a touch's end, a click, a key; not a touch's
// start), so every one of them tries until the context runs.
EM_JS(void, webAudioArm, (int rate, int frames), {
    if (Module.spotfakeAudio) return;
    const audio = Module.spotfakeAudio = { context: null, node: null, paused: false, running: false };
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) { Module._spotfake_audio_started(0); return; }
    const events = ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'];
    const stopTrying = () => events.forEach(e => window.removeEventListener(e, tryStart, true));
    const running = () => {
        if (audio.running || !audio.context || audio.context.state !== 'running') return;
        audio.running = true;
        stopTrying();
        Module._spotfake_audio_started(1);
    };
    const create = () => {
        let ctx;
        try { ctx = new Ctx({ sampleRate: rate }); } catch (e) { ctx = new Ctx(); }
        const node = ctx.createScriptProcessor(frames, 0, 2);
        // A context that would not take the mixer's rate gets each block stretched to
        // its own, so nothing plays at the wrong pitch.
        const step = rate / ctx.sampleRate;
        node.onaudioprocess = (ev) => {
            const out = ev.outputBuffer;
            const n = out.length;
            const m = step === 1 ? n : Math.max(1, Math.round(n * step));
            const ptr = Module._spotfake_audio_pull(m);
            const left = out.getChannelData(0), right = out.getChannelData(1);
            if (!ptr) { left.fill(0); right.fill(0); return; }
            const samples = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + m * 2);
            if (m === n) {
                for (let i = 0; i < n; i++) { left[i] = samples[2 * i]; right[i] = samples[2 * i + 1]; }
                return;
            }
            for (let i = 0; i < n; i++) {
                const at = i * (m - 1) / Math.max(1, n - 1), k = Math.floor(at), f = at - k, k1 = Math.min(k + 1, m - 1);
                left[i] = samples[2 * k] * (1 - f) + samples[2 * k1] * f;
                right[i] = samples[2 * k + 1] * (1 - f) + samples[2 * k1 + 1] * f;
            }
        };
        node.connect(ctx.destination);
        ctx.onstatechange = running;
        audio.context = ctx;
        audio.node = node;
    };
    const tryStart = () => {
        try {
            if (!audio.context) create();
            if (audio.paused) return;
            if (audio.context.state !== 'running') audio.context.resume().then(running, () => {});
            running();
        } catch (e) {
            console.log('spotfake: no sound: ' + e);
            stopTrying();
            Module._spotfake_audio_started(0);
        }
    };
    events.forEach(e => window.addEventListener(e, tryStart, true));
});

EM_JS(void, webAudioSetPaused, (int paused), {
    const audio = Module.spotfakeAudio;
    if (!audio) return;
    audio.paused = !!paused;
    if (!audio.context) return;
    if (paused) audio.context.suspend(); else audio.context.resume();
});

EM_JS(void, webAudioClose, (), {
    const audio = Module.spotfakeAudio;
    if (!audio) return;
    if (audio.node) audio.node.disconnect();
    if (audio.context) audio.context.close();
    Module.spotfakeAudio = null;
});

}  // namespace

void WebAudio::open(AudioMixer& mixer) {
    mixer_ = &mixer;
    gMixer = &mixer;
    gBuffer.assign(static_cast<std::size_t>(kFramesPerPull) * 2, 0.0f);
    webAudioArm(AudioMixer::kOutputRate, kFramesPerPull);
}

void WebAudio::close() {
    webAudioClose();
    if (mixer_) mixer_->setDeviceAttached(false);
    mixer_ = nullptr;
    gMixer = nullptr;
}

void WebAudio::setPaused(bool paused) { webAudioSetPaused(paused ? 1 : 0); }

void WebAudio::started(bool ok) {
    // Only a running device moves the voices on: before this, headless timing does.
    if (ok && gMixer) gMixer->setDeviceAttached(true);
    if (!ok) std::fprintf(stderr, "spotfake: no sound device; the game plays silent\n");
}

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void spotfake_audio_started(int ok) { engine::WebAudio::started(ok != 0); }

// Mixes `frames` stereo frames and returns where they are, or null with no mixer.
EMSCRIPTEN_KEEPALIVE float* spotfake_audio_pull(int frames) {
    if (!engine::gMixer || frames <= 0) return nullptr;
    auto need = static_cast<std::size_t>(frames) * 2;
    if (engine::gBuffer.size() < need) engine::gBuffer.resize(need);
    std::fill(engine::gBuffer.begin(), engine::gBuffer.begin() + static_cast<long>(need), 0.0f);
    engine::gMixer->mix(engine::gBuffer.data(), frames);
    return engine::gBuffer.data();
}
}
