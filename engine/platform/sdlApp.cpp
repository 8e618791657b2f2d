// Sections: lifecycle flags | set-up | the loop
#include "engine/platform/sdlApp.h"

#include "engine/platform/sdlAudioDevice.h"
#include "engine/platform/sdlGlWindow.h"
#include "engine/platform/sdlInput.h"
#include "engine/platform/sdlScreenshot.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/glRenderer.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace engine {

// ---------------------------------------------------------------- lifecycle flags
namespace {

// Set by SDL's event filter, which mobile systems may call from their own thread the
// moment the app is sent away, before the queue is read; the loop applies them.
struct LifecycleFlags {
    std::atomic<bool> background{false};
    std::atomic<bool> terminating{false};
};

int SDLCALL lifecycleFilter(void* userdata, SDL_Event* event) {
    auto* flags = static_cast<LifecycleFlags*>(userdata);
    switch (event->type) {
        case SDL_APP_WILLENTERBACKGROUND: flags->background = true; return 0;
        case SDL_APP_DIDENTERFOREGROUND: flags->background = false; return 0;
        case SDL_APP_TERMINATING: flags->terminating = true; return 0;
        default: return 1;
    }
}

constexpr double kFramePeriod = 1.0 / 60.0;

double seconds() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

void saveScreenshot(GlRenderer& renderer, const EngineConfig& config, int width, int height) {
    std::filesystem::path dir = config.dataDir.empty() ? std::filesystem::current_path() : config.dataDir;
    std::filesystem::path file = dir / screenshotFileName(std::time(nullptr));
    std::string why;
    if (writePng(file, width, height, renderer.readPixels(width, height), why))
        std::fprintf(stderr, "spotfake: screenshot saved to %s\n", file.string().c_str());
    else
        std::fprintf(stderr, "spotfake: screenshot not saved: %s\n", why.c_str());
}

}  // namespace

// ---------------------------------------------------------------- set-up

int runDesktop(const DesktopOptions& options) {
    // Touches come as touches only; the primary pointer is made from them by SdlInput.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "spotfake: no video: %s\n", SDL_GetError());
        return 2;
    }
    GlWindowDesc desc;
    desc.width = options.config.screenWidth > 0 ? options.config.screenWidth : kDefaultWindowWidth;
    desc.height = options.config.screenHeight > 0 ? options.config.screenHeight : kDefaultWindowHeight;
    desc.fullscreen = options.fullscreen;
    GlWindow win;
    std::string why;
    if (!createGlWindow(desc, win, why)) {
        std::fprintf(stderr, "spotfake: %s\n", why.c_str());
        SDL_Quit();
        return 2;
    }
    // Vsync where the driver allows it; the loop caps at 60 fps either way.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);

    int status = 0;
    {
        auto renderer = std::make_unique<GlRenderer>();
        if (!renderer->init(why)) {
            std::fprintf(stderr, "spotfake: no renderer: %s\n", why.c_str());
            renderer.reset();
            destroyGlWindow(win);
            SDL_Quit();
            return 2;
        }
        int dw = 0, dh = 0;
        win.drawableSize(dw, dh);
        Engine engine(options.config);
        engine.setScreenSize(dw, dh);
        // A long session must not keep every log line.
        engine.log().setKeepHistory(false);
        engine.log().addSink([](const LogLine& line) { std::cout << formatLogLine(line) << '\n' << std::flush; });

        for (const auto& [key, value] : options.prefsBeforeStart) engine.prefs().setInt(key, value);
        std::string scene = options.scene;
        if (scene.empty() && !engine.sceneNames().empty()) scene = engine.sceneNames().front();
        if (scene.empty() || !engine.loadSceneNow(scene)) {
            std::fprintf(stderr, "spotfake: cannot load the scene \"%s\"\n", scene.c_str());
            status = 2;
        } else {
            SdlAudioDevice audio;
            audio.open(engine.audio());

            LifecycleFlags flags;
            SDL_SetEventFilter(lifecycleFilter, &flags);
            SdlInput sdlInput;
            bool screenshotWanted = false;
            engine.onRender = [&] {
                renderer->render(engine, dw, dh);
                if (screenshotWanted) {  // read before the swap
                    screenshotWanted = false;
                    saveScreenshot(*renderer, engine.config(), dw, dh);
                }
            };

            // ------------------------------------------------ the loop
            bool focused = true, minimized = false, exposed = false;
            bool pausedSent = false, quitSent = false;
            double last = seconds(), nextFrame = last;
            engine.input().beginFrame();
            while (!engine.quitting()) {
                auto quit = [&] {
                    if (!quitSent) engine.requestQuit();
                    quitSent = true;
                };
                auto handle = [&](const SDL_Event& e) {
                    switch (e.type) {
                        case SDL_QUIT: quit(); break;
                        case SDL_WINDOWEVENT:
                            switch (e.window.event) {
                                case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
                                case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
                                case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
                                case SDL_WINDOWEVENT_RESTORED:
                                case SDL_WINDOWEVENT_MAXIMIZED:
                                case SDL_WINDOWEVENT_SHOWN: minimized = false; break;
                                case SDL_WINDOWEVENT_EXPOSED: exposed = true; break;
                                case SDL_WINDOWEVENT_CLOSE: quit(); break;
                                default: break;
                            }
                            break;
                        case SDL_KEYDOWN:
                            if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) {
                                bool full = SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                                SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                            }
                            if (!e.key.repeat && e.key.keysym.sym == SDLK_F12) screenshotWanted = true;
                            break;
                        default: break;
                    }
                    sdlInput.handle(e, win.window, engine.input());
                };

                // Paused (pause delivered) and nothing to end: sleep until an event.
                SDL_Event event;
                if (pausedSent && !quitSent && !flags.terminating) {
                    if (SDL_WaitEvent(&event)) handle(event);
                }
                while (SDL_PollEvent(&event)) handle(event);
                if (flags.terminating) quit();

                bool wantPaused = !focused || minimized || flags.background;
                if (wantPaused != pausedSent) {
                    engine.requestPause(wantPaused);
                    pausedSent = wantPaused;
                    audio.setPaused(wantPaused);
                    if (wantPaused) sdlInput.releaseAll(engine.input());
                } else if (wantPaused && !quitSent) {
                    // Still paused: no frames; repaint the last one if the window shows again.
                    if (exposed && !minimized) {
                        renderer->render(engine, dw, dh);
                        SDL_GL_SwapWindow(win.window);
                    }
                    exposed = false;
                    last = nextFrame = seconds();
                    continue;
                }
                exposed = false;

                int w = 0, h = 0;
                win.drawableSize(w, h);
                if ((w != dw || h != dh) && w > 0 && h > 0) {
                    dw = w;
                    dh = h;
                    engine.setScreenSize(dw, dh);
                }

                double now = seconds();
                double dt = now - last;
                if (dt <= 0 || pausedSent) dt = kFramePeriod;  // the pause frame: no time jump
                last = now;
                sdlInput.endEvents(engine.input());
                engine.frame(dt);
                engine.input().beginFrame();
                SDL_GL_SwapWindow(win.window);

                // Cap at 60 fps when vsync is off or faster.
                nextFrame += kFramePeriod;
                now = seconds();
                if (nextFrame > now) SDL_Delay(static_cast<Uint32>((nextFrame - now) * 1000.0));
                else if (now - nextFrame > kFramePeriod) nextFrame = now;
            }
            SDL_SetEventFilter(nullptr, nullptr);
            engine.onRender = nullptr;
            audio.close();
        }
    }  // the engine flushes the store as it goes; GL objects go while the context lives
    destroyGlWindow(win);
    SDL_Quit();
    return status;
}

}  // namespace engine
