// One ray cast among 1,000 box colliders, randomly placed, turned and sized (seeded).
#include "engine/runtime/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace engine;

namespace {

void fillScene(Engine& e, int count) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(-50, 50), angle(0, 360), size(0.5f, 3);
    for (int i = 0; i < count; ++i) {
        auto& go = e.scene().createObject("Box" + std::to_string(i));
        // Braces fix the order of the draws from left to right, so one seed gives the same box
        // under any compiler using the same standard library.
        go.transform().setPosition({pos(rng), pos(rng), pos(rng)});
        go.transform().setEulerAngles({angle(rng), angle(rng), angle(rng)});
        go.addComponent<BoxCollider>().size = {size(rng), size(rng), size(rng)};
    }
    // Run here, the first frame over the new boxes stays out of the timed loop.
    e.frame(1.0 / 60);
}

void BM_RaycastAmong1000Boxes(benchmark::State& state) {
    Engine e{EngineConfig{}};
    fillScene(e, 1000);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50, 50);
    std::vector<Ray> rays;
    // Rays start at z = -60, below every box, as centres stop at -50. The z share of a direction
    // is at least 100 / 122.5, about 0.82, so a length of 500 spans the whole field.
    for (int i = 0; i < 256; ++i)
        rays.push_back({{coord(rng), coord(rng), -60}, glm::normalize(glm::vec3(coord(rng), coord(rng), 100) * 0.01f)});
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        auto hit = e.physics().raycast(rays[i++ % rays.size()], 500);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAmong1000Boxes);

}  // namespace
