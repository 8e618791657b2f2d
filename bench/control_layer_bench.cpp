// The control layer's cost alone (the renderer's `controls` pass: icons, text, bars and
// panels over the views), on the game's own screens as the real scene files and scripts
// draw them, at the window's size (1280x720) and a phone's (2532x1170, an 844x390 CSS px
// screen at pixel ratio 3). Each benchmark's time is that pass, finished (the renderer's
// pass timing); counters: the whole frame and the draw calls. Run with LP_NUM_THREADS=1 for
// one rasterizer thread. Its own executable: it needs a framebuffer of the phone's size,
// and the other desktop benchmarks one of the window's.
#include "engine/platform/Runner.h"
#include "engine/platform/sdlOffscreen.h"
#include "engine/render/glRenderer.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kLargestW = 2532, kLargestH = 1170;

struct GlContext {
    std::unique_ptr<engine::OffscreenGl> gl;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::string why;
    GlContext() {
        gl = engine::OffscreenGl::create(kLargestW, kLargestH, why);
        if (!gl) return;
        renderer = std::make_unique<engine::GlRenderer>();
        if (!renderer->init(why)) renderer.reset();
    }
    static GlContext& get() {
        static GlContext c;
        return c;
    }
};

struct Screen {
    const char* name;
    const char* scene;
    const char* script;
};

// The screens with the most of the control layer on them.
const Screen kScreens[] = {
    {"menu", "Select(Test)", "wait 0.5\n"},
    {"stage_list", "Select(Test)",
     "prefs f_clear[1] 11\nprefs f_clear[2] 12\nwait 0.5\nclick Start Button\nwait 0.3\nclick Forest Button\nwait 0.3\n"},
    // In play: the counter, its stars, both bars; two finds and a tap rippling.
    {"play", "F_Stage1(Test)",
     "prefs stage[1] 1\nwait 4.5\ntap-object axe(Fake)\nwait 0.4\ntap-object butterfly(True)\nwait 0.3\n"
     "tap 600 300\nwait 0.15\n"},
    {"volume_panel", "F_Stage1(Test)", "prefs stage[1] 1\nwait 4.5\nclick Sound Button\nwait 0.3\n"},
    // The clear: the banner riding on the panel, the clear fade over the screen.
    {"clear", "F_Stage1(Test)",
     "prefs stage[1] 1\nwait 4.5\ntap-object axe(Fake)\ntap-object banana(Fake)\ntap-object butterfly(True)\n"
     "tap-object pigeon(Fake)\ntap-object shovel(Fake)\nwait 1.2\n"},
};

void BM_ControlLayer(benchmark::State& state, const Screen& screen, int width, int height) {
    GlContext& c = GlContext::get();
    if (!c.renderer) {
        state.SkipWithError(("no GL context: " + c.why).c_str());
        return;
    }
    std::string why;
    auto parsed = engine::parseRunnerScript(screen.script, why);
    if (!parsed) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::RunnerOptions options;
    options.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    options.dataDir = std::filesystem::temp_directory_path() / "spotfake-control-bench-data";
    options.scene = screen.scene;
    options.logFile = "/dev/null";
    options.screenWidth = width;
    options.screenHeight = height;
    engine::RunnerHooks hooks;
    double frames = 0, frameSeconds = 0;
    int calls = 0;
    hooks.finished = [&](engine::Engine& e) {
        engine::GlRenderer& r = *c.renderer;
        r.render(e, width, height);  // images and glyphs loaded, uploaded
        r.readPixels(1, 1);
        r.setPassTiming(true);
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            r.render(e, width, height);
            r.readPixels(1, 1);
            frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            frames += 1;
            state.SetIterationTime(r.passSecondsLastFrame(engine::GlRenderer::Pass::Controls));
        }
        r.setPassTiming(false);
        calls = r.drawCallsLastFrame();
    };
    std::filesystem::remove_all(options.dataDir);
    if (engine::runScript(*parsed, options, hooks) != 0) state.SkipWithError("the script did not run");
    std::filesystem::remove_all(options.dataDir);
    state.counters["frame_ms"] = frames > 0 ? frameSeconds / frames * 1e3 : 0;
    state.counters["draw_calls"] = calls;
}

const bool kRegistered = [] {
    const std::pair<int, int> sizes[] = {{1280, 720}, {kLargestW, kLargestH}};
    for (const Screen& screen : kScreens)
        for (auto [w, h] : sizes) {
            const std::string name =
                std::string("BM_ControlLayer/") + screen.name + "/" + std::to_string(w) + "x" + std::to_string(h);
            benchmark::RegisterBenchmark(name.c_str(), [&screen, w = w, h = h](benchmark::State& s) {
                BM_ControlLayer(s, screen, w, h);
            })->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    return true;
}();

}  // namespace
