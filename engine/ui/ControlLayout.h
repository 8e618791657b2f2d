// ControlLayout: the controls of the active canvases with their screen rects, back to front,
// kept from one frame to the next (internal to the controls module).
//
// Laying the controls out walks every object under every canvas, yet most frames change none
// of it, so the list is made again only when something it was made from has changed:
// - the scene's layout version (objects made, destroyed, shown, hidden or moved in the tree,
//   components added or removed, a canvas, graphic, button or slider switched on or off, a
//   control's local position or scale set, by a script or a tween);
// - the screen size;
// - a field code may write directly, compared with its value at the last layout: a rect's
//   anchors, pivot and size, a graphic's raycastTarget, a canvas's sort order and reference
//   resolution.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Canvas;
class Context;
class GameObject;
class Graphic;
class RectTransform;
class Scene;

class ControlLayout {
public:
    struct Control {
        RectTransform* rectTransform = nullptr;
        GameObject* object = nullptr;
        glm::vec4 rect{0};          // screen pixels (x, y, width, height)
        bool takesPointer = false;  // a raycast-target graphic, or a button or slider
        // Where it takes the pointer: its rect, and for a slider also the knob's overhang
        // at either end (the knob is as wide as the slider is tall, centred on the value).
        glm::vec4 hitRect{0};
    };

    // The controls as they stand now, laid out again first if anything they depend on changed.
    const std::vector<Control>& current(Context& engine);
    // The front-most control at a screen point that takes the pointer, or nullptr. The last
    // answer is kept while the layout and the point hold: the pointer mostly rests.
    const Control* frontMostAt(Context& engine, const glm::vec2& point);
    // Drops the list, so the next current() lays the controls out whatever it finds.
    void invalidate() { valid_ = false; }
    // How many times the controls were laid out (for tests of the cache).
    std::uint64_t layouts() const { return layouts_; }

private:
    // What a layout read that code may change without telling the scene.
    struct RectInput {
        const RectTransform* rect;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta;
    };
    struct GraphicInput {
        const Graphic* graphic;
        bool raycastTarget;
    };
    struct CanvasInput {
        const Canvas* canvas;
        int sortOrder;
        glm::vec2 referenceResolution;
    };

    bool stillHolds(Context& engine) const;
    void layOut(Context& engine);
    // Appends the object's control (if it has a RectTransform) and its active children's.
    void walk(GameObject& object, const glm::vec4& parentRect, float scale);

    std::vector<Control> controls_;
    bool valid_ = false;
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<RectInput> rects_;
    std::vector<GraphicInput> graphics_;
    std::vector<CanvasInput> canvases_;
    std::uint64_t layouts_ = 0;
    std::uint64_t hitLayout_ = 0;  // the layout (by count) the kept hit was found in
    glm::vec2 hitPoint_{0};
    const Control* hit_ = nullptr;
};

}  // namespace engine
