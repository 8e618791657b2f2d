#include "engine/ui/EventSystem.h"

#include "engine/runtime/Engine.h"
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

void runAll(const std::vector<Binding>& bindings, Engine& engine) {
    // A copy: a handler may change the control it was called from.
    auto calls = bindings;
    for (auto& b : calls) b.call(engine);
}

template <class Control>
void collectTree(GameObject& object, const glm::vec4& parentRect, float scale, std::vector<Control>& out) {
    if (!object.activeSelf() || object.isDestroyed()) return;
    glm::vec4 rect = parentRect;
    RectTransform* rectTransform = nullptr;
    bool isCanvas = false;
    bool takesPointer = false;
    for (auto& c : object.components()) {
        switch (layout::kindOf(*c)) {
        case layout::UiKind::Canvas:
            isCanvas = true;
            rect = layout::screenRect(object);
            scale = static_cast<Canvas&>(*c).scaleFactor();
            break;
        case layout::UiKind::RectTransform:
            if (!rectTransform) rectTransform = static_cast<RectTransform*>(c.get());
            break;
        case layout::UiKind::Graphic:
            takesPointer |= c->enabled() && static_cast<Graphic&>(*c).raycastTarget;
            break;
        case layout::UiKind::Button:
        case layout::UiKind::Slider:
            takesPointer |= c->enabled();
            break;
        case layout::UiKind::Other:
            if (auto* g = dynamic_cast<Graphic*>(c.get())) takesPointer |= g->enabled() && g->raycastTarget;
            break;
        case layout::UiKind::Transform:
            break;
        }
    }
    if (rectTransform) {
        if (!isCanvas) rect = layout::anchoredRect(parentRect, *rectTransform, scale);
        out.push_back({rectTransform, &object, rect, takesPointer});
    }
    for (Transform* child : object.transform().children()) collectTree(child->gameObject(), rect, scale, out);
}

}  // namespace

void EventSystem::collectControls(std::vector<Control>& out) const {
    out.clear();
    // Root canvases, by sort order; a canvas nested in another draws within it.
    // One canvas an object: its first enabled one.
    std::vector<Canvas*> roots;
    const GameObject* previous = nullptr;
    for (Canvas* canvas : engine_.scene().allComponentsOfType<Canvas>()) {
        GameObject& object = canvas->gameObject();
        if (&object == previous || object.isDestroyed() || !canvas->enabled()) continue;
        previous = &object;
        Transform* parent = object.transform().parent();
        if (object.activeInHierarchy() && !(parent && layout::nearestCanvas(parent->gameObject())))
            roots.push_back(canvas);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* canvas : roots) {
        GameObject& object = canvas->gameObject();
        collectTree(object, layout::screenRect(object), canvas->scaleFactor(), out);
    }
}

std::vector<RectTransform*> EventSystem::controlsInDrawOrder() const {
    std::vector<Control> controls;
    collectControls(controls);
    std::vector<RectTransform*> out;
    out.reserve(controls.size());
    for (auto& c : controls) out.push_back(c.rectTransform);
    return out;
}

namespace {
template <class Control>
const Control* frontMostAt(const std::vector<Control>& controls, const glm::vec2& p) {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if (it->takesPointer && layout::contains(it->rect, p)) return &*it;
    return nullptr;
}
}  // namespace

RectTransform* EventSystem::hitTest(const glm::vec2& screenPoint) const {
    std::vector<Control> controls;
    collectControls(controls);
    const Control* hit = frontMostAt(controls, screenPoint);
    return hit ? hit->rectTransform : nullptr;
}

std::optional<glm::vec2> EventSystem::controlCenter(const std::string& nameOrPath) const {
    std::vector<Control> controls;
    collectControls(controls);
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
    // Handlers may add or remove objects: hits are kept as handles, and the control list is
    // collected again after any event that ran one.
    collectControls(scratch_);
    bool stale = false;
    auto controlAt = [&](const glm::vec2& point) {
        if (stale) collectControls(scratch_);
        stale = false;
        const Control* hit = frontMostAt(scratch_, point);
        return Ref<GameObject>(hit ? hit->object : nullptr);
    };
    // Over a control as the frame's controls stood before any handler ran.
    input.setPointerOverControl(controlAt(input.mousePosition()).get() != nullptr);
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
    scratch_.clear();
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
