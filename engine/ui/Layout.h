// Layout: the rect arithmetic shared by RectTransform and the event system (internal to
// the controls module). Rects are screen pixels (x, y, width, height), origin bottom-left.
#pragma once

#include "engine/core/GameObject.h"

#include <glm/glm.hpp>

namespace engine {

class Canvas;
class RectTransform;

namespace layout {

// The engine's screen as a rect; the reference screen when the object has no engine.
glm::vec4 screenRect(const GameObject& object);

// A rect placed in its parent's rect: anchors span the parent, the local position offsets
// the pivot and sizeDelta adds to the anchors' span, both in canvas units times `scale`.
glm::vec4 anchoredRect(const glm::vec4& parent, const RectTransform& rect, float scale);

// The rect an object lays out its children in: the screen for a Canvas object (or an
// object outside any canvas), its own rect for a RectTransform, else its parent's.
glm::vec4 rectOf(const GameObject& object);

// Whether a screen point lies in a rect, edges included.
inline bool contains(const glm::vec4& r, const glm::vec2& p) {
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

// The Canvas on the object or its nearest ancestor that has one.
Canvas* nearestCanvas(const GameObject& object);

// What a component is to the controls; checked by type table, which is far cheaper than
// casting every component of every object each frame. Graphics other than Image and Text
// come out as Other.
enum class UiKind { Other, Transform, Canvas, RectTransform, Graphic, Button, Slider };
UiKind kindOf(const Component& component);

// The first component of type T on the object, without making a handle.
template <class T>
T* find(const GameObject& object) {
    for (auto& c : object.components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace layout
}  // namespace engine
