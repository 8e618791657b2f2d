/*
 * Flattens the trees under the root canvases into one list of controls, back to front, and keeps
 * it between calls. current() compares the recorded inputs with their present values and rebuilds
 * the list on a difference. frontMostAt() goes through current() first, then searches the list
 * from its end. Pointers into the list hold only until the next rebuild.
 */
#include "engine/ui/ControlLayout.h"

#include "engine/core/Context.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Bit for bit, so a NaN written into a field reads as unchanged rather than changed each frame.
// (memcmp, not std::bit_cast: the web build's library lacks it.)
bool same(const glm::vec2& a, const glm::vec2& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

const std::vector<ControlLayout::Control>& ControlLayout::current(Context& engine) {
    if (!valid_ || !stillHolds(engine)) layOut(engine);
    return controls_;
}

const ControlLayout::Control* ControlLayout::frontMostAt(Context& engine, const glm::vec2& point) {
    const std::vector<Control>& controls = current(engine);
    // hit_ points into controls_, so it is reused only while the layout count matches. current()
    // has laid out at least once by now, so the count is never the initial 0 of hitLayout_.
    if (hitLayout_ == layouts_ && same(hitPoint_, point)) return hit_;
    hit_ = nullptr;
    for (auto it = controls.rbegin(); it != controls.rend() && !hit_; ++it)
        if (it->takesPointer && layout::contains(it->hitRect, point)) hit_ = &*it;
    hitLayout_ = layouts_;
    hitPoint_ = point;
    return hit_;
}

bool ControlLayout::stillHolds(Context& engine) const {
    const Scene& scene = engine.scene();
    // The version first: while it holds, every object and component recorded below is alive.
    if (&scene != scene_ || scene.layoutVersion() != version_ || engine.screenWidth() != screenWidth_ ||
        engine.screenHeight() != screenHeight_)
        return false;
    for (const RectInput& r : rects_) {
        const RectTransform& rect = *r.rect;
        if (!same(rect.anchorMin, r.anchorMin) || !same(rect.anchorMax, r.anchorMax) ||
            !same(rect.pivot, r.pivot) || !same(rect.sizeDelta, r.sizeDelta))
            return false;
    }
    for (const GraphicInput& g : graphics_)
        if (g.graphic->raycastTarget != g.raycastTarget) return false;
    for (const CanvasInput& c : canvases_)
        if (c.canvas->sortOrder != c.sortOrder || !same(c.canvas->referenceResolution, c.referenceResolution))
            return false;
    return true;
}

void ControlLayout::layOut(Context& engine) {
    Scene& scene = engine.scene();
    scene_ = &scene;
    version_ = scene.layoutVersion();
    screenWidth_ = engine.screenWidth();
    screenHeight_ = engine.screenHeight();
    controls_.clear();
    rects_.clear();
    graphics_.clear();
    canvases_.clear();
    valid_ = true;
    ++layouts_;

    // Root canvases, by sort order; a canvas nested in another draws within it.
    // One canvas an object: its first enabled one.
    std::vector<Canvas*> roots;
    const GameObject* previous = nullptr;
    for (Canvas* canvas : scene.allComponentsOfType<Canvas>()) {
        // Recorded before the skips below, so a change to a disabled or nested canvas also causes
        // a new layout.
        canvases_.push_back({canvas, canvas->sortOrder, canvas->referenceResolution});
        GameObject& object = canvas->gameObject();
        // Comparing with the previous object alone relies on the canvases of one object coming one
        // after another. A disabled canvas does not set previous, so a later enabled one still
        // counts.
        if (&object == previous || object.isDestroyed() || !canvas->enabled()) continue;
        previous = &object;
        Transform* parent = object.transform().parent();
        // The search starts at the parent, since the object itself holds a canvas.
        if (object.activeInHierarchy() && !(parent && layout::nearestCanvas(parent->gameObject())))
            roots.push_back(canvas);
    }
    // Stable, so canvases with equal sortOrder keep the order the scene listed them in.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* canvas : roots) {
        GameObject& object = canvas->gameObject();
        walk(object, layout::screenRect(object), canvas->scaleFactor());
    }
}

void ControlLayout::walk(GameObject& object, const glm::vec4& parentRect, float scale) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.activeSelf() || object.isDestroyed()) return;
    glm::vec4 rect = parentRect;
    RectTransform* rectTransform = nullptr;
    bool isCanvas = false;
    bool takesPointer = false;
    bool slider = false;
    auto graphic = [&](const Graphic& g) {
        // Recorded even when the graphic is disabled; only an enabled one can make the control
        // take the pointer.
        graphics_.push_back({&g, g.raycastTarget});
        takesPointer |= g.enabled() && g.raycastTarget;
    };
    for (auto& c : object.components()) {
        switch (layout::kindOf(*c)) {
            case layout::UiKind::Canvas:
                isCanvas = true;
                // A nested canvas starts again from the screen rect with its own scale. scale is a
                // by-value parameter, so siblings keep the parent's.
                rect = layout::screenRect(object);
                scale = static_cast<Canvas&>(*c).scaleFactor();
                break;
            case layout::UiKind::RectTransform:
                if (!rectTransform) rectTransform = static_cast<RectTransform*>(c.get());
                break;
            case layout::UiKind::Graphic:
                graphic(static_cast<Graphic&>(*c));
                break;
            case layout::UiKind::Button:
                takesPointer |= c->enabled();
                break;
            case layout::UiKind::Slider:
                takesPointer |= c->enabled();
                slider = true;
                break;
            case layout::UiKind::Other:
                // Catches Graphic subclasses that kindOf() does not class as Graphic.
                if (auto* g = dynamic_cast<Graphic*>(c.get())) graphic(*g);
                break;
            case layout::UiKind::Transform:
                break;
        }
    }
    if (rectTransform) {
        // Local position feeds the rect but is not recorded in rects_; its changes show through
        // the scene's layout version instead.
        object.transform().reportMovesToLayout();
        rects_.push_back({rectTransform, rectTransform->anchorMin, rectTransform->anchorMax,
                          rectTransform->pivot, rectTransform->sizeDelta});
        if (!isCanvas) rect = layout::anchoredRect(parentRect, *rectTransform, scale);
        glm::vec4 hit = rect;
        // Half the slider's height is added at each end: a rect at x 100, 200 wide and 20 tall,
        // takes the pointer from 90 to 310.
        if (slider) {
            hit.x -= rect.w * 0.5f;
            hit.z += rect.w;
        }
        // Added before the children are walked, so they come later in the list and are found first
        // by frontMostAt().
        controls_.push_back({rectTransform, &object, rect, takesPointer, hit});
    }
    // An object without a RectTransform adds no control and, unless it is a canvas, hands its
    // parent's rect on unchanged.
    for (Transform* child : object.transform().children()) walk(child->gameObject(), rect, scale);
}

}  // namespace engine
