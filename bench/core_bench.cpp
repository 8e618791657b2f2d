// The cost of one frame of a scene with 1,000 objects and 100 behaviours, and of loading
// such a scene from its file.
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/core/TypeRegistry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

// A behaviour with typical per-frame work: reads the clock and moves its object a little.
class Drifter : public engine::Behaviour {
    SPOTFAKE_TYPE(Drifter)
public:
    float speed = 1;
    void Update() override {
        // The step is scaled by the frame's time, so drift per second does not depend on the frame
        // rate: at speed 0.5 and 1/60 s it is about 0.008 along x.
        transform().setLocalPosition(transform().localPosition() + glm::vec3(speed * engine().time().deltaTime, 0, 0));
    }
    void FixedUpdate() override { ticks++; }
    int ticks = 0;
};
// The name "speed" has to match the key makeScene writes beside the type, or the file's 0.5 has no
// field to go to.
void Drifter::describe(engine::TypeBuilder<Drifter>& type) { type.field("speed", &Drifter::speed).state("ticks", &Drifter::ticks); }
SPOTFAKE_REGISTER(Drifter)

nlohmann::json makeScene(int objects, int behaviours) {
    nlohmann::json doc;
    doc["name"] = "Bench";
    auto list = nlohmann::json::array();
    // Ten roots of a hundred objects each, two levels deep, as a diorama is laid out.
    for (int root = 0; root < 10; ++root) {
        nlohmann::json r{{"name", "root" + std::to_string(root)}, {"position", {root * 10.0, 0, 0}}};
        auto children = nlohmann::json::array();
        // One less than a tenth because the root counts too: for 1,000 objects, 10 roots + 10 * 99
        // children.
        for (int i = 0; i < objects / 10 - 1; ++i) {
            int index = root * (objects / 10) + i;
            nlohmann::json o{{"name", "object" + std::to_string(index)},
                             {"position", {i * 0.5, 0, 1}},
                             {"rotation", {0, i * 3.0, 0}}};
            // Every tenth index for 1,000 objects and 100 behaviours, so i = 0, 10, ... 90 under
            // each root. The division is whole, so behaviours must lie between 1 and objects;
            // otherwise a divisor is zero.
            if (index % (objects / behaviours) == 0)
                o["components"] = {{{"type", "Drifter"}, {"speed", 0.5}}};
            children.push_back(o);
        }
        r["children"] = children;
        list.push_back(r);
    }
    doc["objects"] = list;
    return doc;
}

void BM_FrameOf1000ObjectsAnd100Behaviours(benchmark::State& state) {
    engine::Engine engine{engine::EngineConfig{}};
    engine::Scene staging(&engine);
    auto errors = engine::loadSceneJson(makeScene(1000, 100), "bench.json", staging, engine);
    // This does not return, but the timing loop below then runs no iterations.
    if (!errors.empty()) state.SkipWithError(errors[0].text().c_str());
    // The engine steps its own scene, so the loaded objects must move there before the first
    // frame.
    engine.scene().adopt(staging);
    for (auto _ : state) engine.frame(1.0 / 60);
    state.counters["objects"] = static_cast<double>(engine.scene().objects().size());
    state.counters["behaviours"] = static_cast<double>(engine.scene().behaviourCount());
}
BENCHMARK(BM_FrameOf1000ObjectsAnd100Behaviours)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf1000Objects(benchmark::State& state) {
    engine::Engine engine{engine::EngineConfig{}};
    // Dumped once, outside the loop, so building the document is not timed; parsing it is.
    std::string text = makeScene(1000, 100).dump();
    for (auto _ : state) {
        // A new scene each time keeps loads from piling up; making and destroying it counts in the
        // time.
        engine::Scene staging(&engine);
        auto doc = nlohmann::json::parse(text);
        auto errors = engine::loadSceneJson(doc, "bench.json", staging, engine);
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
