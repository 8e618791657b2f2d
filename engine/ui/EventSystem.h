// EventSystem: the on-screen controls' pointer handling, run each frame before any script
// (step 3 of the frame loop), so a handler's effects are seen by all of that frame's
// scripts. It hit-tests the primary pointer against active controls, front-most first:
// a press on a button runs its press bindings, a release runs its release bindings and,
// over the same button, its click; a press on a slider drags it. It also tells Input
// whether the pointer is over a control.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Component;
class Engine;
class GameObject;
class RectTransform;

class EventSystem {
public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}
    void process();

    // Controls (objects with a RectTransform under an active Canvas) in draw order,
    // back to front. The renderer draws them in this order.
    std::vector<RectTransform*> controlsInDrawOrder() const;
    // The front-most control at a screen point that takes the pointer, or nullptr.
    RectTransform* hitTest(const glm::vec2& screenPoint) const;
    // The screen centre of a control by object path or unique name (the runner's click).
    std::optional<glm::vec2> controlCenter(const std::string& nameOrPath) const;

private:
    Engine& engine_;
    GameObject* pressed_ = nullptr;  // the control the current press began on
    bool dragging_ = false;
};

}  // namespace engine
