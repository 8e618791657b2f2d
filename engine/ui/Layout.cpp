/*
 * Works out where a control lies on the screen. rectOf climbs the parents until it meets a Canvas
 * or the root, starts there from the screen rect, and places each RectTransform with anchoredRect
 * on the way back down. Nothing is cached here, so every call climbs again.
 */
#include "engine/ui/Layout.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"

namespace engine::layout {

UiKind kindOf(const Component& component) {
    // The lookups run once, on the first call, and are kept, so the types must be registered by
    // then. The tests below want the exact type: a subclass of Button comes out as Other.
    static const TypeInfo* const transform = TypeRegistry::instance().find("Transform");
    static const TypeInfo* const canvas = TypeRegistry::instance().find("Canvas");
    static const TypeInfo* const rect = TypeRegistry::instance().find("RectTransform");
    static const TypeInfo* const image = TypeRegistry::instance().find("Image");
    static const TypeInfo* const text = TypeRegistry::instance().find("Text");
    static const TypeInfo* const button = TypeRegistry::instance().find("Button");
    static const TypeInfo* const slider = TypeRegistry::instance().find("Slider");
    const TypeInfo* info = &component.typeInfo();
    if (info == transform) return UiKind::Transform;
    if (info == rect) return UiKind::RectTransform;
    if (info == image || info == text) return UiKind::Graphic;
    if (info == button) return UiKind::Button;
    if (info == slider) return UiKind::Slider;
    if (info == canvas) return UiKind::Canvas;
    return UiKind::Other;
}

glm::vec4 screenRect(const GameObject& object) {
    if (object.scene().hasEngine()) {
        Context& e = object.engine();
        return {0, 0, static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight())};
    }
    return {0, 0, 1920, 1080};
}

glm::vec4 anchoredRect(const glm::vec4& parent, const RectTransform& rect, float scale) {
    glm::vec2 parentMin(parent.x, parent.y);
    glm::vec2 parentSize(parent.z, parent.w);
    glm::vec2 anchorMinPt = parentMin + rect.anchorMin * parentSize;
    glm::vec2 anchorMaxPt = parentMin + rect.anchorMax * parentSize;
    const Transform& t = rect.transform();
    glm::vec2 localScale(t.localScale().x, t.localScale().y);
    // In a parent 200 wide, anchors 0 and 1 with sizeDelta.x -20 give 180 at scale 1; with both
    // anchors at 0.5 the span is 0 and sizeDelta alone sets the size.
    glm::vec2 size = (anchorMaxPt - anchorMinPt) + rect.sizeDelta * scale * localScale;
    glm::vec2 pivotPt = glm::mix(anchorMinPt, anchorMaxPt, rect.pivot) +
                        glm::vec2(t.localPosition().x, t.localPosition().y) * scale;
    // The pivot point stays put as the size changes: pivot 0.5 at x 300 with width 100 starts at
    // 250.
    glm::vec2 min = pivotPt - rect.pivot * size;
    return {min.x, min.y, size.x, size.y};
}

glm::vec4 rectOf(const GameObject& object) {
    if (find<Canvas>(object)) return screenRect(object);
    Transform* parent = object.transform().parent();
    glm::vec4 parentRect = parent ? rectOf(parent->gameObject()) : screenRect(object);
    const RectTransform* rect = find<RectTransform>(object);
    if (!rect) return parentRect;
    const Canvas* canvas = nearestCanvas(object);
    return anchoredRect(parentRect, *rect, canvas ? canvas->scaleFactor() : 1.0f);
}

Canvas* nearestCanvas(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (auto* c = find<Canvas>(t->gameObject())) return c;
    return nullptr;
}

}  // namespace engine::layout
