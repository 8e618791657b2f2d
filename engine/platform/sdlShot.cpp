#include "engine/platform/sdlShot.h"

#include "engine/platform/sdlOffscreen.h"
#include "engine/platform/sdlScreenshot.h"
#include "engine/render/glRenderer.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace engine {

namespace {

// A run that cannot draw: thrown from the start hook, so the run ends before its first frame.
struct NoDrawing {
    std::string message;
};

}  // namespace

int runShot(const ShotOptions& options) {
    std::string why;
    RunnerScript script = options.script;
    if (script.commands.empty()) script = *parseRunnerScript("frames 1\n", why);
    const int width = options.runner.screenWidth, height = options.runner.screenHeight;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "spotfake shot: bad screen size %dx%d\n", width, height);
        return 2;
    }

    // The GL context is made on a second thread, which then builds the renderer's programs,
    // while this one loads the start scene and reads the images of its first frame: Mesa's
    // start (loading its shader compiler, making the context and its threads) takes about as
    // long as reading the scene, its models and its sounds, and neither needs the other.
    std::unique_ptr<OffscreenGl> context;
    std::string contextWhy, rendererWhy;
    bool rendererReady = false, current = false;
    GlRenderer renderer;  // destroyed before the context, with it current
    std::thread maker([&] {
        context = OffscreenGl::create(width, height, contextWhy);
        if (!context) return;
        rendererReady = renderer.init(rendererWhy);
        context->releaseCurrent();
    });
    auto contextReady = [&] {
        if (maker.joinable()) maker.join();
    };

    int status = 0;
    {
        bool rendered = false, written = false;
        RunnerHooks hooks;
        hooks.started = [&](Engine& engine) {
            renderer.prepare(engine);
            contextReady();
            if (!context) throw NoDrawing{"no GL context: " + contextWhy};
            if (!context->makeCurrent(why)) throw NoDrawing{"no GL context: " + why};
            current = true;
            if (!rendererReady) throw NoDrawing{"no renderer: " + rendererWhy};
            engine.onRender = [&renderer, &engine, &rendered, &options] {
                renderer.render(engine, engine.screenWidth(), engine.screenHeight());
                renderer.finishFrame();  // nothing swaps these frames
                if (!rendered && options.reportFirstFrame) {
                    auto now = std::chrono::system_clock::now().time_since_epoch();
                    auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
                    std::fprintf(stderr, "first frame at %lld.%06lld\n", static_cast<long long>(us / 1000000),
                                 static_cast<long long>(us % 1000000));
                }
                rendered = true;
            };
        };
        hooks.finished = [&](Engine& engine) {
            engine.onRender = nullptr;
            if (!rendered) {
                why = "no frame was rendered";
                return;
            }
            // The last frame is still in the back buffer: nothing has swapped it.
            int w = engine.screenWidth(), h = engine.screenHeight();
            written = writePngRows(
                options.out, w, h,
                [&](int first, int count, std::uint8_t* rgba) { return renderer.readRows(w, h, first, count, rgba); },
                why);
        };
        try {
            int run = runScript(script, options.runner, hooks);
            if (run != 0) {
                status = run;
            } else if (!written) {
                std::fprintf(stderr, "spotfake shot: %s\n", why.c_str());
                status = 2;
            }
        } catch (const NoDrawing& failure) {
            std::fprintf(stderr, "spotfake shot: %s\n", failure.message.c_str());
            status = 2;
        }
        contextReady();  // a run that ended before its start hook still waits for the thread
    }
    // The renderer frees its GL objects as it goes, with its context current.
    if (context && !current) context->makeCurrent(why);
    return status;
}

}  // namespace engine
