// OffscreenFrame: what a test needs to draw a frame offscreen and read it back: a GL context of
// the frame's size, the renderer on it and an engine whose screen is that size.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/sdlOffscreen.h"
#include "engine/platform/sdlScreenshot.h"
#include "engine/render/glRenderer.h"
#include "engine/runtime/Engine.h"

namespace test {

class OffscreenFrame {
public:
    // A `width` x `height` frame over an engine of `config` (its screen set to the frame's
    // size), or nullptr with `why` where no GL context can be had: the test skips then. A
    // renderer that would not start leaves `ready` false, with `why`.
    static std::unique_ptr<OffscreenFrame> open(int width, int height, std::string& why,
                                                engine::EngineConfig config = {}) {
        auto context = engine::OffscreenGl::create(width, height, why);
        if (!context) return nullptr;
        config.screenWidth = width;
        config.screenHeight = height;
        return std::unique_ptr<OffscreenFrame>(
            new OffscreenFrame(std::move(context), std::move(config), why));
    }

    // Writes the frame's pixels to $SPOTFAKE_TEST_SHOTS/NAME where that is set, to look at.
    void keepShot(const std::string& name, const std::vector<std::uint8_t>& rgba) const {
        std::string why;
        if (const char* dir = std::getenv("SPOTFAKE_TEST_SHOTS"))
            engine::writePng(std::filesystem::path(dir) / name, context->width(), context->height(), rgba,
                             why);
    }

    // Destroyed in reverse: the engine, then the renderer's GL objects, then the context.
    std::unique_ptr<engine::OffscreenGl> context;
    engine::GlRenderer renderer;
    bool ready = false;
    engine::Engine engine;

private:
    OffscreenFrame(std::unique_ptr<engine::OffscreenGl> gl, engine::EngineConfig config, std::string& why)
        : context(std::move(gl)), engine(std::move(config)) {
        ready = renderer.init(why);
    }
};

}  // namespace test
