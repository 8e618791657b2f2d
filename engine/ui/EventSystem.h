// EventSystem: the on-screen controls' pointer handling, run each frame before any script
// (step 3 of the frame loop), so a handler's effects are seen by all of that frame's
// scripts. It hit-tests the primary pointer against active controls, front-most first:
// a press on a button runs its press bindings, a release runs its release bindings and,
// over the same button, its click; a press on a slider drags it. A press on an icon or
// label inside a button reaches that button. It also tells Input whether the pointer is
// over a control. Controls switched off while pressed hear nothing of the release. A press
// that begins on a control (any that takes the pointer, a panel's backdrop included) is
// claimed: scripts read no press, hold or release of it (Input::claimPress).
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/ControlLayout.h"

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Component;
class Context;
class GameObject;
class RectTransform;

class EventSystem {
public:
    explicit EventSystem(Context& engine) : engine_(engine) {}
    void process();

    // Controls (objects with a RectTransform under an active Canvas) in draw order,
    // back to front. The renderer draws them in this order.
    std::vector<RectTransform*> controlsInDrawOrder() const;
    // The front-most control at a screen point that takes the pointer, or nullptr.
    RectTransform* hitTest(const glm::vec2& screenPoint) const;
    // The screen centre of a control by object path or unique name (the runner's click).
    std::optional<glm::vec2> controlCenter(const std::string& nameOrPath) const;

private:
    using Control = ControlLayout::Control;
    void press(GameObject* hit);
    void release(GameObject* hit);
    void dragTo(const glm::vec2& pointer);

    Context& engine_;
    // The control the current press began on: a handle, since the press may outlive it.
    Ref<GameObject> pressed_;
    bool dragging_ = false;
    // The controls' layout, kept between frames; the queries refresh it too.
    mutable ControlLayout layout_;
};

}  // namespace engine
