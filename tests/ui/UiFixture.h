// Shared set-up for the controls tests: a probe behaviour whose operations the controls
// call, and helpers that build canvases and controls in code and drive the pointer.
#pragma once

#include "engine/input/Input.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "support/FloorContext.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

// Writes each call into its journal; Update records what the frame's scripts see.
class UiProbe : public engine::Behaviour {
    SPOTFAKE_TYPE(UiProbe)
public:
    std::vector<std::string> journal;
    engine::Ref<engine::GameObject> missing;  // never set: Fail uses it
    int clicks = 0;
    int clicksSeenByUpdate = -1;
    bool overSeenByUpdate = false;

    void Click() {
        ++clicks;
        journal.push_back("Click");
    }
    void Down() { journal.push_back("Down"); }
    void Up() { journal.push_back("Up"); }
    void Fail() {
        journal.push_back("Fail");
        missing->setActive(false);
    }
    void Update() override {
        clicksSeenByUpdate = clicks;
        overSeenByUpdate = engine().input().isPointerOverControl();
    }
};

namespace uitest {

constexpr double kFrame = 1.0 / 60;

// The controls on a floor context: input, the event system after the Starts, and tweens after
// the due calls, where the frame loop runs them.
class UiRun : public test::FloorContext {
public:
    explicit UiRun(engine::EngineConfig config = {}) : FloorContext(std::move(config)), ui_(*this) {
        useInput(input_);
        provide(ui_);
        provide(tweens_);
        afterStarts = [this] { ui_.process(); };
        afterCalls = [this](double dt) { tweens_.advance(static_cast<float>(dt)); };
    }
    ~UiRun() override { endScene(); }
    engine::EventSystem& ui() { return ui_; }
    engine::Tweens& tweens() { return tweens_; }

private:
    engine::Input input_;
    engine::EventSystem ui_;
    engine::Tweens tweens_;
};

inline engine::EngineConfig screen(int width, int height) {
    engine::EngineConfig c;
    c.screenWidth = width;
    c.screenHeight = height;
    return c;
}

inline engine::GameObject& makeCanvas(UiRun& e, const std::string& name = "Canvas", int sortOrder = 0) {
    auto& go = e.scene().createObject(name);
    go.addComponent<engine::Canvas>().sortOrder = sortOrder;
    go.addComponent<engine::RectTransform>();
    return go;
}

// A control centred on its parent's centre (anchors and pivot 0.5) unless changed after.
inline engine::GameObject& makeControl(UiRun& e, const std::string& name, engine::GameObject& parent,
                                       glm::vec2 position, glm::vec2 size) {
    auto& go = e.scene().createObject(name, &parent.transform());
    go.addComponent<engine::RectTransform>().sizeDelta = size;
    go.transform().setLocalPosition({position, 0});
    return go;
}

inline engine::GameObject& makeImage(UiRun& e, const std::string& name, engine::GameObject& parent,
                                     glm::vec2 position, glm::vec2 size) {
    auto& go = makeControl(e, name, parent, position, size);
    go.addComponent<engine::Image>();
    return go;
}

inline engine::Button& makeButton(UiRun& e, const std::string& name, engine::GameObject& parent,
                                  glm::vec2 position, glm::vec2 size) {
    auto& go = makeImage(e, name, parent, position, size);
    return go.addComponent<engine::Button>();
}

inline engine::Binding bind(engine::GameObject& target, const std::string& op) {
    return engine::Binding{engine::Ref<engine::GameObject>(&target), "UiProbe", op};
}

inline glm::vec2 centerOf(const engine::GameObject& go) {
    return go.getComponent<engine::RectTransform>()->screenCenter();
}

// One frame with the pointer in the given state.
inline void pointerFrame(UiRun& e, bool held, glm::vec2 at) {
    e.input().beginFrame();
    e.input().setPointer(held, at);
    e.frame(kFrame);
}

// A press on one frame and a release on the next, both at `at`.
inline void tap(UiRun& e, glm::vec2 at) {
    pointerFrame(e, true, at);
    pointerFrame(e, false, at);
}

inline int errorCount(UiRun& e) {
    int n = 0;
    for (auto& line : e.log().history())
        if (line.kind == engine::LogKind::Error) ++n;
    return n;
}

}  // namespace uitest
