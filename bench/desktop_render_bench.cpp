// Frame time of the GL renderer with Mesa's software renderer, offscreen: two views of a
// 500-object diorama against clearing the same two viewports (counters: the ratio of the
// two and the draw calls per frame); the cost of each further prop, from 100 to 8,000 per
// view; and every stage of both worlds as the game draws it in its intro, in play and in its
// clear, each against the floor of the same run. Run with LP_NUM_THREADS=1 for a device whose
// GPU is weak or absent.
#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/Prefs.h"
#include "engine/platform/sdlOffscreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/glRenderer.h"
#include "support/StageDifferences.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kW = 1280, kH = 720;

struct Diorama {
    std::unique_ptr<engine::Engine> engine;

    // `spread`: the props of each view on one square grid over the same ground, made
    // smaller as they grow in number, so more props add vertex work, not overdraw.
    explicit Diorama(int objects, bool spread = false) {
        engine::EngineConfig config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        engine = std::make_unique<engine::Engine>(config);
        auto& scene = engine->scene();
        const float xs[2] = {-50, 50};
        for (int view = 0; view < 2; ++view) {
            auto& cam = scene.createObject(view ? "Right Camera" : "Left Camera");
            cam.transform().setPosition({xs[view] - 14, 12, -14});
            cam.transform().lookAt(glm::vec3(xs[view], 0, 0));
            auto& c = cam.addComponent<engine::Camera>();
            c.rect = {0.5f * view, 0, 0.5f, 1};
            c.orthographicSize = 8;
        }
        auto& sun = scene.createObject("Sun");
        sun.transform().setEulerAngles({50, -30, 0});
        sun.addComponent<engine::Light>();

        const char* meshes[] = {"box", "sphere", "cylinder", "cone"};
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int i = 0; i < 6; ++i) {
            auto m = std::make_shared<engine::Material>();
            m->name = "m" + std::to_string(i);
            m->color = {0.3f + 0.1f * i, 0.8f - 0.1f * i, 0.5f, 1};
            materials.push_back(m);
        }
        for (int i = 0; i < objects; ++i) {
            auto& go = scene.createObject("Prop" + std::to_string(i));
            float x = xs[i % 2] + static_cast<float>((i / 2) % 16) - 8;
            float z = static_cast<float>((i / 32) % 16) - 8;
            float scale = 0.8f;
            if (spread) {
                const int side = static_cast<int>(std::ceil(std::sqrt((objects + 1) / 2.0)));
                const float step = 16.0f / static_cast<float>(side);
                x = xs[i % 2] - 8 + step * static_cast<float>((i / 2) % side);
                z = -8 + step * static_cast<float>((i / 2) / side);
                scale = 0.8f * step;
            }
            go.transform().setPosition({x, 0.5f * static_cast<float>(i % 3), z});
            go.transform().setLocalScale(glm::vec3(scale));
            auto& r = go.addComponent<engine::MeshRenderer>();
            r.mesh = meshes[i % 4];
            r.setMaterial(materials[static_cast<std::size_t>(i) % materials.size()]);
        }
    }
};

struct Context {
    std::unique_ptr<engine::OffscreenGl> gl;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::string why;
    Context() {
        gl = engine::OffscreenGl::create(kW, kH, why);
        if (!gl) return;
        renderer = std::make_unique<engine::GlRenderer>();
        if (!renderer->init(why)) renderer.reset();
    }
    static Context& get() {
        static Context c;
        return c;
    }
};

// Seconds of processor time the whole process (the rasterizer's threads too) has used.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of processor time the calling thread has used: with llvmpipe, the game's own work
// and the rasterizer's vertex stage, clipping and binning, which no further rasterizer
// thread shares.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds per frame of `objects` props, each frame finished (a pixel read waits for it); and
// in `cpu`, if given, the processor time per frame of every thread, and in `callingCpu` that
// of the calling thread, which other work on the machine disturbs less than the clock.
double frameSeconds(engine::GlRenderer& renderer, engine::Engine& engine, int frames, double* cpu = nullptr,
                    double* callingCpu = nullptr) {
    renderer.render(engine, kW, kH);
    renderer.readPixels(1, 1);
    const double cpuStart = processSeconds(), threadStart = threadSeconds();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        renderer.render(engine, kW, kH);
        renderer.readPixels(1, 1);
    }
    if (cpu) *cpu = (processSeconds() - cpuStart) / frames;
    if (callingCpu) *callingCpu = (threadSeconds() - threadStart) / frames;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_TwoViewsOf500Objects(benchmark::State& state) {
    Context& c = Context::get();
    if (!c.renderer) {
        state.SkipWithError(("no GL context: " + c.why).c_str());
        return;
    }
    Diorama full(500), empty(0);
    for (auto _ : state) {
        c.renderer->render(*full.engine, kW, kH);
        c.renderer->readPixels(1, 1);
    }
    state.counters["draw_calls"] = c.renderer->drawCallsLastFrame();
    double clear = frameSeconds(*c.renderer, *empty.engine, 20);
    double callingCpu = 0;
    double draw = frameSeconds(*c.renderer, *full.engine, 20, nullptr, &callingCpu);
    state.counters["calling_thread_ms"] = callingCpu * 1e3;
    state.counters["ratio_to_clear"] = clear > 0 ? draw / clear : 0;
    state.counters["draw_ms"] = draw * 1e3;  // the frames the ratio is taken from
    state.counters["clear_ms"] = clear * 1e3;
}
BENCHMARK(BM_TwoViewsOf500Objects)->Unit(benchmark::kMillisecond);

void BM_ClearTwoViews(benchmark::State& state) {
    Context& c = Context::get();
    if (!c.renderer) {
        state.SkipWithError(("no GL context: " + c.why).c_str());
        return;
    }
    Diorama empty(0);
    for (auto _ : state) {
        c.renderer->render(*empty.engine, kW, kH);
        c.renderer->readPixels(1, 1);
    }
    state.counters["draw_calls"] = c.renderer->drawCallsLastFrame();
}
BENCHMARK(BM_ClearTwoViews)->Unit(benchmark::kMillisecond);

// What one more prop costs: frames of 100 and of 8,000 props per view, the difference over
// the props added. Counter: microseconds per prop.
void BM_GrowthPerProp(benchmark::State& state) {
    Context& c = Context::get();
    if (!c.renderer) {
        state.SkipWithError(("no GL context: " + c.why).c_str());
        return;
    }
    Diorama few(200, true), many(16000, true);
    for (auto _ : state) {
        c.renderer->render(*many.engine, kW, kH);
        c.renderer->readPixels(1, 1);
    }
    double smallCpu = 0, largeCpu = 0;
    double small = frameSeconds(*c.renderer, *few.engine, 10, nullptr, &smallCpu);
    double large = frameSeconds(*c.renderer, *many.engine, 10, nullptr, &largeCpu);
    state.counters["us_per_prop"] = (large - small) / (16000 - 200) * 1e6;
    state.counters["calling_thread_us_per_prop"] = (largeCpu - smallCpu) / (16000 - 200) * 1e6;
}
BENCHMARK(BM_GrowthPerProp)->Unit(benchmark::kMillisecond);


// Milliseconds per frame of each pass, each pass finished before the next begins.
std::vector<double> passMilliseconds(engine::GlRenderer& renderer, engine::Engine& engine, int frames) {
    std::vector<double> ms(engine::GlRenderer::kPassCount, 0.0);
    renderer.setPassTiming(true);
    for (int i = 0; i < frames; ++i) {
        renderer.render(engine, kW, kH);
        for (int p = 0; p < engine::GlRenderer::kPassCount; ++p)
            ms[static_cast<std::size_t>(p)] += renderer.passSecondsLastFrame(static_cast<engine::GlRenderer::Pass>(p)) * 1e3 / frames;
        renderer.readPixels(1, 1);
        const auto readBack = engine::GlRenderer::Pass::ReadBack;
        ms[static_cast<std::size_t>(readBack)] += renderer.passSecondsLastFrame(readBack) * 1e3 / frames;
    }
    renderer.setPassTiming(false);
    return ms;
}

// Plays `script` on `scene` headless, then draws the screen it ends on for the benchmark's
// iterations. Counters: the draw calls of that frame; its time against the floor of the same
// run (clearing the two views), as the ratio and both in milliseconds; the frame with what
// the two views show alike drawn once (shared_views_ms, and shared_instances drawn so); and
// the frame with the still props not merged (unmerged_ms, unmerged_draw_calls).
void playedScreen(benchmark::State& state, const std::string& scene, const std::string& script) {
    Context& c = Context::get();
    if (!c.renderer) {
        state.SkipWithError(("no GL context: " + c.why).c_str());
        return;
    }
    std::string why;
    auto parsed = engine::parseRunnerScript(script, why);
    if (!parsed) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::RunnerOptions options;
    options.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    options.dataDir = std::filesystem::temp_directory_path() / "spotfake-bench-data";
    options.scene = scene;
    options.logFile = "/dev/null";
    options.screenWidth = kW;
    options.screenHeight = kH;
    int calls = 0, shared = 0;
    double draw = 0, drawCpu = 0, callingCpu = 0, sharedViews = 0, unmerged = 0;
    int unmergedCalls = 0;
    std::vector<double> passes;
    engine::RunnerHooks hooks;
    hooks.finished = [&](engine::Engine& e) {
        for (auto _ : state) {
            c.renderer->render(e, kW, kH);
            c.renderer->readPixels(1, 1);
        }
        calls = c.renderer->drawCallsLastFrame();
        draw = frameSeconds(*c.renderer, e, 20, &drawCpu, &callingCpu);
        passes = passMilliseconds(*c.renderer, e, 10);
        // The same screen with the props the two views show alike drawn once and copied
        // (GlRenderer::setSharedViews), to weigh it against the frame as the game draws it.
        c.renderer->setSharedViews(true);
        sharedViews = frameSeconds(*c.renderer, e, 20);
        shared = c.renderer->sharedInstancesLastFrame();
        c.renderer->setSharedViews(false);
        // And with every prop drawn by its own batch (GlRenderer::setMergeStill off).
        c.renderer->setMergeStill(false);
        unmerged = frameSeconds(*c.renderer, e, 20);
        unmergedCalls = c.renderer->drawCallsLastFrame();
        c.renderer->setMergeStill(true);
    };
    std::filesystem::remove_all(options.dataDir);
    if (engine::runScript(*parsed, options, hooks) != 0) state.SkipWithError("the script did not run");
    std::filesystem::remove_all(options.dataDir);
    Diorama empty(0);
    double clearCpu = 0;
    const double clear = frameSeconds(*c.renderer, *empty.engine, 20, &clearCpu);
    state.counters["draw_calls"] = calls;
    state.counters["shared_instances"] = shared;
    state.counters["shared_views_ms"] = sharedViews * 1e3;
    state.counters["unmerged_ms"] = unmerged * 1e3;
    state.counters["unmerged_draw_calls"] = unmergedCalls;
    state.counters["cpu_ms"] = drawCpu * 1e3;
    state.counters["calling_thread_ms"] = callingCpu * 1e3;
    state.counters["clear_cpu_ms"] = clearCpu * 1e3;
    state.counters["ratio_to_clear"] = clear > 0 ? draw / clear : 0;
    state.counters["draw_ms"] = draw * 1e3;
    state.counters["clear_ms"] = clear * 1e3;
    for (std::size_t p = 0; p < passes.size(); ++p)
        state.counters[std::string("pass_") + engine::GlRenderer::passName(static_cast<engine::GlRenderer::Pass>(p)) + "_ms"] =
            passes[p];
}

// Every stage's three kinds of frame, each through the real scene files and scripts:
//   intro: 1 s after the load, the start fade over the whole screen at about half strength;
//   play:  after the intro, four differences found and glowing, a tap rippling;
//   clear: 5.5 s after the fifth find, the views circling under the clear fade and the banner.
void BM_Stage(benchmark::State& state, bool forest, int stage, const std::string& moment) {
    const auto differences = test::stageDifferences(SPOTFAKE_SOURCE_ASSETS, forest, stage);
    if (differences.size() != 5) {
        state.SkipWithError("the stage's differences are not in its scene file");
        return;
    }
    std::string script = "prefs stage[" + std::to_string(stage) + "] " + std::to_string(stage) + "\n";
    if (moment == "intro") {
        script += "wait 1\n";
    } else {
        script += "wait 4.5\n";
        for (std::size_t i = 0; i < (moment == "play" ? 4u : 5u); ++i) script += "tap-object " + differences[i] + "\nwait 0.3\n";
        script += moment == "play" ? "tap 640 300\nframes 3\n" : "wait 5.2\n";
    }
    playedScreen(state, forest ? "F_Stage1(Test)" : "Sea_Stage(Test)", script);
}

const bool kStagesRegistered = [] {
    for (bool forest : {true, false})
        for (int stage = 1; stage <= 5; ++stage)
            for (const char* moment : {"intro", "play", "clear"}) {
                const std::string name = std::string("BM_Stage/") + (forest ? "forest" : "sea") + std::to_string(stage) + "/" + moment;
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { BM_Stage(s, forest, stage, moment); })
                    ->Unit(benchmark::kMillisecond);
            }
    return true;
}();

}  // namespace

// The game's busiest screens, as the real scene files and scripts draw them: a stage with
// every difference but one found (the highlights' outlines), taps rippling, light
// particles and the volume panel open. Counter: the draw calls of that frame.
void BM_BusiestForestScreen(benchmark::State& state) {
    playedScreen(state, "F_Stage1(Test)",
                 "prefs stage[1] 1\nwait 4.5\ntap-object axe(Fake)\ntap-object banana(Fake)\n"
                 "tap-object butterfly(True)\ntap-object pigeon(Fake)\nclick Sound Button\nframes 2\n");
}
BENCHMARK(BM_BusiestForestScreen)->Unit(benchmark::kMillisecond);

void BM_BusiestSeaScreen(benchmark::State& state) {
    playedScreen(state, "Sea_Stage(Test)", "prefs stage[4] 4\nwait 4.5\ntap 700 500\ntap 1500 500\nclick Sound Button\nframes 2\n");
}
BENCHMARK(BM_BusiestSeaScreen)->Unit(benchmark::kMillisecond);

// A stage to the next, as a clear does it: the play scene loaded again over itself (its
// scripts keep only the new stage's objects), then its first frame drawn and finished.
// Time: the load alone. Counters: the load and the first frame after it in milliseconds,
// and that frame against a play frame of the same stage.
void BM_StageToStageLoad(benchmark::State& state, const char* scene) {
    Context& c = Context::get();
    if (!c.renderer) {
        state.SkipWithError(("no GL context: " + c.why).c_str());
        return;
    }
    engine::EngineConfig config;
    config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    config.screenWidth = kW;
    config.screenHeight = kH;
    config.deterministic = true;
    engine::Engine game(config);
    game.prefs().setInt("stage[1]", 1);
    if (!game.loadSceneNow(scene)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    game.onRender = [&] { c.renderer->render(game, kW, kH); };
    for (int i = 0; i < 5 * 60; ++i) game.frame(1.0 / 60);
    c.renderer->readPixels(1, 1);
    auto seconds = [](auto from) { return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count(); };
    auto played = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        game.frame(1.0 / 60);
        c.renderer->readPixels(1, 1);
    }
    const double play = seconds(played) / 20;
    int stage = 1;
    double load = 0, first = 0;
    long loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stage = stage % 5 + 1;
        game.prefs().setInt("stage[" + std::to_string(stage) + "]", stage);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        game.loadSceneNow(scene);
        load += seconds(start);
        state.PauseTiming();
        auto drawn = std::chrono::steady_clock::now();
        game.frame(1.0 / 60);
        c.renderer->readPixels(1, 1);
        first += seconds(drawn);
        ++loads;
        state.ResumeTiming();
    }
    game.onRender = nullptr;
    state.counters["load_ms"] = loads ? load / loads * 1e3 : 0;
    state.counters["first_frame_ms"] = loads ? first / loads * 1e3 : 0;
    state.counters["first_frame_to_play"] = loads && play > 0 ? first / loads / play : 0;
}
BENCHMARK_CAPTURE(BM_StageToStageLoad, forest, "F_Stage1(Test)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StageToStageLoad, sea, "Sea_Stage(Test)")->Unit(benchmark::kMillisecond);
