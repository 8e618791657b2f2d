// A whole frame of forest stage 1 (scripts and both views drawn) on Mesa's software
// renderer, offscreen at 1280x720, each frame finished before the next. The web page
// measures the same frame in the browser (window.spotfake.benchFrames, printed by the
// browser test) to compare the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/platform/sdlOffscreen.h"
#include "engine/render/glRenderer.h"

namespace {

constexpr int kW = 1280, kH = 720;

void BM_ForestStage1Frame(benchmark::State& state) {
    std::string why;
    auto gl = engine::OffscreenGl::create(kW, kH, why);
    if (!gl) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    auto renderer = std::make_unique<engine::GlRenderer>();
    if (!renderer->init(why)) {
        state.SkipWithError(("no renderer: " + why).c_str());
        return;
    }
    {
        engine::EngineConfig config;
        config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
        config.screenWidth = kW;
        config.screenHeight = kH;
        engine::Engine game(config);
        game.prefs().setInt("stage[1]", 1);
        if (!game.loadSceneNow("F_Stage1(Test)")) {
            state.SkipWithError("forest stage 1 did not load");
            return;
        }
        game.onRender = [&] { renderer->render(game, kW, kH); };
        for (int i = 0; i < 270; ++i) game.frame(1.0 / 60.0);  // past the intro
        for (auto _ : state) {
            game.frame(1.0 / 60.0);
            renderer->readPixels(1, 1);
        }
        game.onRender = nullptr;
    }
    renderer.reset();
}
BENCHMARK(BM_ForestStage1Frame)->Unit(benchmark::kMillisecond);

}  // namespace
