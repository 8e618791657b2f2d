#include "engine/platform/sdlShot.h"

#include "engine/platform/sdlOffscreen.h"
#include "engine/platform/sdlScreenshot.h"
#include "engine/render/glRenderer.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace engine {

int runShot(const ShotOptions& options) {
    std::string why;
    RunnerScript script = options.script;
    if (script.commands.empty()) script = *parseRunnerScript("frames 1\n", why);
    const int width = options.runner.screenWidth, height = options.runner.screenHeight;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "spotfake shot: bad screen size %dx%d\n", width, height);
        return 2;
    }

    auto context = OffscreenGl::create(width, height, why);
    if (!context) {
        std::fprintf(stderr, "spotfake shot: no GL context: %s\n", why.c_str());
        return 2;
    }

    int status = 0;
    {
        GlRenderer renderer;
        if (!renderer.init(why)) {
            std::fprintf(stderr, "spotfake shot: no renderer: %s\n", why.c_str());
            status = 2;
        } else {
            bool rendered = false, written = false;
            RunnerHooks hooks;
            hooks.started = [&](Engine& engine) {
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
                written = writePng(options.out, w, h, renderer.readPixels(w, h), why);
            };
            int run = runScript(script, options.runner, hooks);
            if (run != 0) {
                status = run;
            } else if (!written) {
                std::fprintf(stderr, "spotfake shot: %s\n", why.c_str());
                status = 2;
            }
        }
    }
    return status;
}

}  // namespace engine
