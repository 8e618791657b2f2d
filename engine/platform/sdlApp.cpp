// Sections: lifecycle flags | set-up | the loop
#include "engine/platform/sdlApp.h"

#include "engine/platform/RunnerRecording.h"
#include "engine/platform/SceneWatcher.h"
#include "engine/platform/sdlAudioDevice.h"
#include "engine/platform/sdlGlWindow.h"
#include "engine/platform/sdlInput.h"
#include "engine/platform/sdlScreenshot.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/glOverlay.h"
#include "engine/render/glRenderer.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>

namespace engine {

// ---------------------------------------------------------------- lifecycle flags
namespace {

// Set by SDL's event filter, which mobile systems may call from their own thread the
// moment the app is sent away, before the queue is read; the loop applies them.
struct LifecycleFlags {
    // Follows the later of the two background and foreground events, so an app sent away and
    // brought back between two looks by the loop reads as false and causes no pause.
    std::atomic<bool> background{false};
    // Stays true once set. The loop turns it into a quit request, and it also keeps the loop from
    // going to sleep in SDL_WaitEvent.
    std::atomic<bool> terminating{false};
};

// Returning 0 drops the event from SDL's queue, so the loop learns of these three from the flags
// alone; returning 1 lets the event through to the queue.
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
constexpr double kNoticeSeconds = 6.0;

// A square drawable counts as sideways and is played on. The width test keeps a drawable of zero
// width, such as 0x600, from counting as upright.
bool isUpright(int width, int height) { return height > width && width > 0; }

// The one thing drawn while the window is taller than wide.
void drawTurnCard(GlRenderer& renderer, Engine& engine, int width, int height) {
    renderer.drawCard(engine, {"Turn your phone sideways", "to play."}, {0.11f, 0.23f, 0.16f, 1}, {0.94f, 0.93f, 0.87f, 1},
                      width, height);
}

double seconds() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// Reads the pixels back from GL, so it has to run after the frame is drawn and before the buffers
// are swapped. The PNG writer gets a callback that reads rows from the renderer, not a finished
// image.
void saveScreenshot(GlRenderer& renderer, const EngineConfig& config, int width, int height) {
    std::filesystem::path dir = config.dataDir.empty() ? std::filesystem::current_path() : config.dataDir;
    std::filesystem::path file = dir / screenshotFileName(std::time(nullptr));
    std::string why;
    auto rows = [&](int first, int count, std::uint8_t* rgba) { return renderer.readRows(width, height, first, count, rgba); };
    if (writePngRows(file, width, height, rows, why))
        std::fprintf(stderr, "spotfake: screenshot saved to %s\n", file.string().c_str());
    else
        std::fprintf(stderr, "spotfake: screenshot not saved: %s\n", why.c_str());
}

// F9: the last minute of play as a runner script, next to the screenshots.
void saveRecentFrames(Engine& engine, const RecentFrames& recent) {
    const EngineConfig& config = engine.config();
    std::filesystem::path dir = config.dataDir.empty() ? std::filesystem::current_path() : config.dataDir;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "recording-%Y%m%d-%H%M%S.txt", &local);
    std::filesystem::path file = dir / name;
    std::filesystem::path temp = file;
    // The script is written under a temporary name in the same folder and renamed once it is
    // complete, so a failed write leaves no cut-off script under the final name.
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << recent.script();
        // Pushes the buffered bytes out now, so that the test below catches a full disk as well as
        // a file that could not be opened.
        out.flush();
        if (!out) {
            engine.log().error("the last 60 seconds were not saved: cannot write " + temp.string());
            return;
        }
    }
    // With an error code the rename reports failure here instead of throwing out of the event
    // handler.
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) engine.log().error("the last 60 seconds were not saved: " + ec.message());
    else engine.log().debug("the last 60 seconds saved to " + file.string() + " (replay with spotfake sim)");
}

}  // namespace

// ---------------------------------------------------------------- set-up

int runDesktop(const DesktopOptions& options) {
    // Touches come as touches only; the primary pointer is made from them by SdlInput.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction is off too, so a mouse click does not also arrive as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Sound is not asked for here: SdlAudioDevice starts that subsystem itself, so a machine
    // without sound still gets its window.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "spotfake: no video: %s\n", SDL_GetError());
        return 2;
    }
    GlWindowDesc desc;
    // Each side falls back on its own: a config of 800x0 opens at 800x720.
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

    // A failed step below sets this to 2 instead of returning. Later steps run only while it is 0,
    // and every such path still reaches the shared teardown at the end.
    int status = 0;
    // Lives outside the block because the engine may still log while it is destroyed; it is read
    // only after that.
    bool logFailed = false;  // a log line could not be written
    {
        // Held by pointer so the failure path can destroy it by hand while the GL context still
        // exists.
        auto renderer = std::make_unique<GlRenderer>();
        if (!renderer->init(why)) {
            std::fprintf(stderr, "spotfake: no renderer: %s\n", why.c_str());
            renderer.reset();
            destroyGlWindow(win);
            SDL_Quit();
            return 2;
        }
        // The engine works in pixels, not window points: a 1280x720 window on a display of double
        // density gives 2560x1440 here.
        int dw = 0, dh = 0;
        win.drawableSize(dw, dh);
        EngineConfig config = options.config;
        // A recorded or logged play waits for worker threads at the points a headless run
        // does, so its log matches the replay's line for line.
        if (!options.recordFile.empty() || !options.logFile.empty()) config.deterministic = true;
        // Opened before the engine, so it outlives the engine's last lines.
        std::ofstream logFile;
        if (!options.logFile.empty()) {
            logFile.open(options.logFile, std::ios::binary | std::ios::trunc);
            if (!logFile) {
                std::fprintf(stderr, "spotfake: cannot write the log file %s\n", options.logFile.c_str());
                status = 2;
            }
        }
        Engine engine(config);
        engine.setScreenSize(dw, dh);
        // A long session must not keep every log line.
        engine.log().setKeepHistory(false);
        std::ostream& logOut = options.logFile.empty() ? std::cout : logFile;
        // Each line flushed as it comes; a log that cannot be written is said once and fails the run.
        const std::string logName = options.logFile.empty() ? std::string("standard output") : options.logFile.string();
        engine.log().addSink([&logOut, &logFailed, logName](const LogLine& line) {
            if (logFailed) return;
            logOut << formatLogLine(line) << '\n' << std::flush;
            if (!logOut) {
                logFailed = true;
                std::fprintf(stderr, "spotfake: cannot write the log to %s: %s\n", logName.c_str(), std::strerror(errno));
            }
        });

        // These writes come before both the recording's header and the scene load, so the scene
        // starts with them and the header lists them.
        for (const auto& [key, value] : options.prefsBeforeStart) engine.prefs().setInt(key, value);
        std::string scene = options.scene;
        if (scene.empty() && !engine.sceneNames().empty()) scene = engine.sceneNames().front();

        // The recording: written a frame at a time, so a crash loses at most the frame it
        // happened in (each frame's lines are out before it runs).
        InputRecorder recorder;
        RecentFrames recent;
        std::FILE* record = nullptr;
        if (status == 0 && !options.recordFile.empty()) {
            record = std::fopen(options.recordFile.c_str(), "wb");
            if (!record) {
                std::fprintf(stderr, "spotfake: cannot write the recording %s\n", options.recordFile.c_str());
                status = 2;
            } else {
                // The header takes the store's values before the scene loads, so it holds what the
                // scene starts from and not what its start-up code may write.
                std::fputs(recordingHeader(scene, engine.prefs().values(), dw, dh).c_str(), record);
                std::fflush(record);
            }
        }
        if (status == 0 && (scene.empty() || !engine.loadSceneNow(scene))) {
            std::fprintf(stderr, "spotfake: cannot load the scene \"%s\"\n", scene.c_str());
            status = 2;
        }
        if (status == 0) {
            // Declared after the engine, so it is gone before the mixer it points to. The result
            // of open() is not checked, since play goes on without sound.
            SdlAudioDevice audio;
            audio.open(engine.audio());

            LifecycleFlags flags;
            // SDL keeps this pointer to a local, so the filter is taken off again after the loop,
            // before flags goes out of scope.
            SDL_SetEventFilter(lifecycleFilter, &flags);
            SdlInput sdlInput;
            SceneWatcher watcher;
            // The first look only notes the scene's name and its file's stamp, so changes are
            // measured from here.
            if (options.watch) watcher.poll(engine);
            GlOverlay overlay(engine);
            overlay.shown = options.overlay;
            recent.betweenFrames(engine, recorder);
            bool screenshotWanted = false;
            // The save-failure notice: shown for a few seconds, once.
            std::string notice;
            double noticeUntil = 0;
            // Captures the locals by reference, so it draws with the size, notice and overlay
            // state of the moment. It does not swap the buffers; the loop does that after the
            // frame.
            engine.onRender = [&] {
                if (isUpright(dw, dh)) {
                    // Returning here leaves a wanted screenshot pending until a frame of the game
                    // itself is drawn.
                    drawTurnCard(*renderer, engine, dw, dh);
                    return;
                }
                renderer->render(engine, dw, dh);
                if (!notice.empty() && seconds() < noticeUntil)
                    renderer->drawTextPanel({notice}, {1, 0.86f, 0.4f, 1}, dw, dh, !overlay.shown);
                overlay.draw(*renderer, dw, dh, watcher.error());
                if (screenshotWanted) {  // read before the swap
                    screenshotWanted = false;
                    saveScreenshot(*renderer, engine.config(), dw, dh);
                }
            };

            // ------------------------------------------------ the loop
            bool focused = true, minimized = false, exposed = false;
            // The pause state last told to the engine, and whether quit was asked for. Comparing
            // against them sends each change once, not on every turn.
            bool pausedSent = false, quitSent = false;
            double last = seconds(), nextFrame = last;
            long framesRun = 0;
            // Opens the first input frame before any event is read. Later ones are opened at the
            // end of each turn that ran a frame, so events read in between belong to the next
            // frame.
            engine.input().beginFrame();
            while (!engine.quitting()) {
                if (options.beforeEvents) options.beforeEvents(engine, framesRun);
                auto quit = [&] {
                    // Closing the last window can bring both a close event and SDL_QUIT; the
                    // engine and the recording still get one quit.
                    if (!quitSent) {
                        engine.requestQuit();
                        recorder.quit();
                    }
                    quitSent = true;
                };
                // Handles what concerns the window and the debug keys, then passes every event on
                // to sdlInput, so F11 and F12 reach the game as keys too.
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
                                case SDL_WINDOWEVENT_EXPOSED:
                                case SDL_WINDOWEVENT_SIZE_CHANGED: exposed = true; break;
                                case SDL_WINDOWEVENT_CLOSE: quit(); break;
                                default: break;
                            }
                            break;
                        case SDL_KEYDOWN:
                            if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) {
                                // SDL's desktop fullscreen flag includes the plain fullscreen bit,
                                // so this is true in either fullscreen mode.
                                bool full = SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                                SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                            }
                            // Only a request: the pixels are read in onRender, once the next frame
                            // is drawn.
                            if (!e.key.repeat && e.key.keysym.sym == SDLK_F12) screenshotWanted = true;
                            // The current frame's lines are not added yet, so the script ends with
                            // the last frame that ran.
                            if (!e.key.repeat && e.key.keysym.sym == SDLK_F9) saveRecentFrames(engine, recent);
                            if (!e.key.repeat && e.key.keysym.sym == SDLK_F3) overlay.shown = !overlay.shown;
                            break;
                        default: break;
                    }
                    sdlInput.handle(e, win.window, engine.input());
                };

                // Paused (pause delivered) and nothing to end: sleep until an event.
                SDL_Event event;
                // Waiting here spares the processor while paused. With a quit on its way the sleep
                // is skipped, since a last frame has to run and no further event may come to wake
                // the loop.
                if (pausedSent && !quitSent && !flags.terminating) {
                    if (SDL_WaitEvent(&event)) handle(event);
                }
                while (SDL_PollEvent(&event)) handle(event);
                if (flags.terminating) quit();

                // Taller than wide: paused, and the card asks to turn the screen.
                int w = 0, h = 0;
                // The size as it is now; dw and dh stay the size the engine was last told until
                // the check further down.
                win.drawableSize(w, h);
                bool wantPaused = !focused || minimized || flags.background || isUpright(w, h);
                if (wantPaused != pausedSent) {
                    // On a change the code falls through and runs one more frame, so the request
                    // is recorded and reaches the engine in a normal frame. Only the turns after
                    // it skip frames.
                    engine.requestPause(wantPaused);
                    recorder.pause(wantPaused);
                    pausedSent = wantPaused;
                    audio.setPaused(wantPaused);
                    // Keys and buttons let go while the window is away may send no release, so
                    // everything held is let go now and nothing stays stuck on return.
                    if (wantPaused) sdlInput.releaseAll(engine.input());
                } else if (wantPaused && !quitSent) {
                    // Still paused: no frames; repaint the last one if the window shows again.
                    if (exposed && !minimized) {
                        // The card uses the new size, but the scene is drawn at dw x dh, which the
                        // engine still has while paused.
                        if (isUpright(w, h)) drawTurnCard(*renderer, engine, w, h);
                        else renderer->render(engine, dw, dh);
                        SDL_GL_SwapWindow(win.window);
                    }
                    exposed = false;
                    last = nextFrame = seconds();
                    // Nothing is recorded or counted on such a turn, and the input frame stays
                    // open, so it goes on gathering events. After a quit request this branch is
                    // not taken, so the frame that ends the game can run.
                    continue;
                }
                exposed = false;

                // A drawable with a zero side is ignored and the old size kept. A real change is
                // told to the recorder before this frame's lines are made, so a replay resizes at
                // the same frame.
                if ((w != dw || h != dh) && w > 0 && h > 0) {
                    dw = w;
                    dh = h;
                    engine.setScreenSize(dw, dh);
                    recorder.screen(dw, dh);
                }

                double now = seconds();
                double dt = now - last;
                if (dt <= 0 || pausedSent) dt = kFramePeriod;  // the pause frame: no time jump
                last = now;
                // Touches are handed over once all events are in, and before the recorder and then
                // the engine read the input.
                sdlInput.endEvents(engine.input());
                // The recorder and engine.frame() get the same input and the same dt, which a
                // replay needs to take equal steps.
                std::string lines = recorder.frame(engine.input(), dt);
                if (record) {
                    std::fputs(lines.c_str(), record);
                    std::fflush(record);
                }
                recent.add(lines);
                engine.frame(dt);
                // Only a new message replaces the notice and restarts its time; an empty one
                // leaves the current notice up until it runs out.
                if (std::string said = engine.prefs().takeNotice(); !said.empty()) {
                    notice = said;
                    noticeUntil = seconds() + kNoticeSeconds;
                }
                ++framesRun;
                overlay.frameTook(dt);
                // Looked at after the frame, so a reload swaps the scene between frames and not in
                // the middle of one.
                if (options.watch) watcher.poll(engine);
                recent.betweenFrames(engine, recorder);
                engine.input().beginFrame();
                SDL_GL_SwapWindow(win.window);

                // Cap at 60 fps when vsync is off or faster.
                nextFrame += kFramePeriod;
                now = seconds();
                // The deadline moves in fixed steps, so delays cut to whole milliseconds do not
                // add up: 6.7 ms left sleeps 6, and the next wait makes up the rest. A loop more
                // than one period late, say 33 ms, starts again from now instead of rushing frames
                // to catch up.
                if (nextFrame > now) SDL_Delay(static_cast<Uint32>((nextFrame - now) * 1000.0));
                else if (now - nextFrame > kFramePeriod) nextFrame = now;
            }
            // The filter and onRender point at locals of this block, so both are taken off before
            // those locals go.
            SDL_SetEventFilter(nullptr, nullptr);
            engine.onRender = nullptr;
            audio.close();
        }
        if (record) std::fclose(record);
    }  // the engine flushes the store as it goes; GL objects go while the context lives
    destroyGlWindow(win);
    SDL_Quit();
    // A lost log alone gives 1; a set-up failure keeps its 2.
    if (logFailed && status == 0) status = 1;
    return status;
}

}  // namespace engine
