#include "engine/ui/EventSystem.h"

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"

#include <algorithm>

namespace engine {

namespace {

// What a press on a control reaches: the nearest enabled button or slider on the control
// or above it within its canvas, so an icon or label inside a button presses the button.
struct Handler {
    GameObject* object = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
};

Handler handlerOf(GameObject* hit) {
    for (GameObject* o = hit; o;) {
        Handler h;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* b = dynamic_cast<Button*>(c.get()); b && !h.button && !h.slider) h.button = b;
            if (auto* s = dynamic_cast<Slider*>(c.get()); s && !h.button && !h.slider) h.slider = s;
        }
        if (h.button || h.slider) {
            h.object = o;
            return h;
        }
        if (layout::find<Canvas>(*o)) break;
        Transform* parent = o->transform().parent();
        o = parent ? &parent->gameObject() : nullptr;
    }
    return {};
}

bool live(const GameObject* object) { return object && !object->isDestroyed() && object->activeInHierarchy(); }

void runAll(const std::vector<Binding>& bindings, Context& engine) {
    // A copy: a handler may change the control it was called from.
    auto calls = bindings;
    for (auto& b : calls) b.call(engine);
}

}  // namespace

std::vector<RectTransform*> EventSystem::controlsInDrawOrder() const {
    const auto& controls = layout_.current(engine_);
    std::vector<RectTransform*> out;
    out.reserve(controls.size());
    for (auto& c : controls) out.push_back(c.rectTransform);
    return out;
}

RectTransform* EventSystem::hitTest(const glm::vec2& screenPoint) const {
    const Control* hit = layout_.frontMostAt(engine_, screenPoint);
    return hit ? hit->rectTransform : nullptr;
}

std::optional<glm::vec2> EventSystem::controlCenter(const std::string& nameOrPath) const {
    const auto& controls = layout_.current(engine_);
    const Control* found = nullptr;
    for (auto& c : controls)
        if (c.object->path() == nameOrPath) found = &c;
    if (!found) {
        // A bare name must name one active control only.
        int named = 0;
        for (auto& c : controls)
            if (c.object->name() == nameOrPath) found = &c, ++named;
        if (named != 1) return std::nullopt;
    }
    const glm::vec4& r = found->rect;
    return glm::vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
}

void EventSystem::process() {
    Input& input = engine_.input();
    // Handlers may add or remove objects: hits are kept as handles, and the controls are
    // laid out again after any event that ran one.
    bool stale = false;
    auto controlAt = [&](const glm::vec2& point) {
        if (stale) layout_.invalidate();
        stale = false;
        const Control* hit = layout_.frontMostAt(engine_, point);
        return Ref<GameObject>(hit ? hit->object : nullptr);
    };
    // Over a control as the frame's controls stood before any handler ran.
    input.setPointerOverControl(layout_.frontMostAt(engine_, input.mousePosition()) != nullptr);
    // The frame's presses and releases in the order they came, each where it happened: a
    // release and a new press in one frame end the old press before the new one begins.
    for (const InputEvent& e : input.events()) {
        if (e.type == InputEvent::Type::PointerDown) {
            Ref<GameObject> hit = controlAt(e.position);
            // A press that begins on a control or panel is the control's alone, so a tap on
            // a dialog never reaches the world behind it.
            if (hit) input.claimPress();
            press(hit.get());
            stale = true;
        } else if (e.type == InputEvent::Type::PointerUp) {
            Ref<GameObject> hit = controlAt(e.position);
            if (dragging_) dragTo(e.position);
            release(hit.get());
            stale = true;
        }
    }
    // The raw pointer: a press this system claims is hidden from scripts, not from it.
    if (dragging_ && input.pointerHeld()) dragTo(input.mousePosition());
}

void EventSystem::press(GameObject* hit) {
    pressed_.reset();
    dragging_ = false;
    Handler h = handlerOf(hit);
    if (h.button && h.button->interactable) {
        pressed_ = Ref<GameObject>(h.object);
        runAll(h.button->onPointerDown, engine_);
    } else if (h.slider && h.slider->interactable) {
        pressed_ = Ref<GameObject>(h.object);
        dragging_ = true;
    }
}

void EventSystem::dragTo(const glm::vec2& pointer) {
    GameObject* object = pressed_.get();
    Slider* slider = live(object) ? layout::find<Slider>(*object) : nullptr;
    if (!slider || !slider->enabled() || !slider->interactable) {
        dragging_ = false;
        return;
    }
    glm::vec4 r = layout::rectOf(*object);
    float t = r.z > 0 ? std::clamp((pointer.x - r.x) / r.z, 0.0f, 1.0f) : 0.0f;
    slider->setValue(slider->minValue + t * (slider->maxValue - slider->minValue));
}

void EventSystem::release(GameObject* hit) {
    GameObject* object = pressed_.get();
    pressed_.reset();
    dragging_ = false;
    // A control switched off while held hears nothing of the release.
    if (!live(object)) return;
    Button* button = layout::find<Button>(*object);
    if (!button || !button->enabled() || !button->interactable) return;
    Ref<Button> held(button);
    runAll(button->onPointerUp, engine_);
    if (handlerOf(hit).object != object) return;
    if (!held || !live(object) || !held->enabled() || !held->interactable) return;
    // One click: every listener and binding hears it, whatever the earlier ones did.
    auto listeners = held->clickListeners;
    auto bindings = held->onClick;
    for (auto& listener : listeners)
        if (listener) listener();
    for (auto& b : bindings) b.call(engine_);
}

}  // namespace engine
