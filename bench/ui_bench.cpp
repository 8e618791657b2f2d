// One frame of on-screen control handling: the event system's pass over ~200 controls
// with a pointer press, and with a release that clicks a button.
#include "engine/runtime/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// 20 panels of 9 buttons with a label and an icon each: about 200 controls, most of them
// taking the pointer, as a busy menu screen has.
struct MenuScene {
    Engine e;
    int clicks = 0;
    glm::vec2 target{0};

    MenuScene() : e(EngineConfig{}) {
        auto& canvas = e.scene().createObject("Canvas");
        canvas.addComponent<Canvas>();
        canvas.addComponent<RectTransform>();
        for (int p = 0; p < 20; ++p) {
            auto& panel = e.scene().createObject("Panel" + std::to_string(p), &canvas.transform());
            panel.addComponent<RectTransform>().sizeDelta = {1800, 1000};
            panel.addComponent<Image>();
            for (int b = 0; b < 9; ++b) {
                auto& go = e.scene().createObject("Btn" + std::to_string(b), &panel.transform());
                go.addComponent<RectTransform>().sizeDelta = {150, 80};
                go.transform().setLocalPosition({-800 + 180 * b, -400 + 40 * p, 0});
                go.addComponent<Image>();
                go.addComponent<Button>().clickListeners.push_back([this] { ++clicks; });
                if (b == 0) {
                    auto& label = e.scene().createObject("Label", &go.transform());
                    label.addComponent<RectTransform>();
                    label.addComponent<Text>().text = "stage";
                }
            }
        }
        // The press lands on the front-most panel's last button.
        target = glm::vec2(960 - 800 + 180 * 8, 540 - 400 + 40 * 19);
        e.frame(1.0 / 60);
    }
};

// Two frames per iteration: the press, then the release that clicks.
void BM_EventSystemPressRelease(benchmark::State& state) {
    MenuScene s;
    Input& input = s.e.input();
    for (auto _ : state) {
        for (bool held : {true, false}) {
            input.beginFrame();
            input.setPointer(held, s.target);
            s.e.ui().process();
        }
    }
    benchmark::DoNotOptimize(s.clicks);
    state.counters["controls"] = static_cast<double>(s.e.ui().controlsInDrawOrder().size());
    if (s.clicks == 0) state.SkipWithError("the release never clicked");
}
BENCHMARK(BM_EventSystemPressRelease);

// The pointer at rest over a control: hit test and the pointer-over flag only.
void BM_EventSystemIdle(benchmark::State& state) {
    MenuScene s;
    Input& input = s.e.input();
    for (auto _ : state) {
        input.beginFrame();
        input.movePointer(s.target);
        s.e.ui().process();
    }
}
BENCHMARK(BM_EventSystemIdle);

// One control moved every frame, as a tween moves it: the controls are laid out again each
// frame (the idle frame keeps the layout it made).
void BM_EventSystemOneControlMoving(benchmark::State& state) {
    MenuScene s;
    Input& input = s.e.input();
    Transform& moving = s.e.scene().find("Canvas/Panel0/Btn1")->transform();
    float x = 0;
    for (auto _ : state) {
        moving.setLocalPosition({x, 0, 0});
        x = x > 100 ? 0 : x + 1;
        input.beginFrame();
        input.movePointer(s.target);
        s.e.ui().process();
    }
}
BENCHMARK(BM_EventSystemOneControlMoving);

}  // namespace
