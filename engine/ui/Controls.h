// On-screen controls: a screen-space layer drawn over the cameras.
//
// A Canvas roots the layer; under it every control has a RectTransform. Layout is in
// canvas units of a 1920x1080 reference screen, scaled to the real screen by its height:
// a rect is anchored to its parent's rect (anchorMin/anchorMax, 0..1), offset from the
// anchor by the object's local position (x, y) and sized by sizeDelta (plus the anchors'
// span when they differ). Later siblings draw on top and take the pointer first.
// Switching a canvas, graphic, button or slider on or off tells the scene, so the event
// system lays the controls out again (see ControlLayout).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

class Canvas final : public Component {
    SPOTFAKE_TYPE(Canvas)
public:
    glm::vec2 referenceResolution{1920, 1080};
    int sortOrder = 0;  // canvases draw by sortOrder, higher on top
    void setEnabled(bool enabled) override;
    // Pixels per canvas unit on the engine's current screen.
    float scaleFactor() const;
};

class RectTransform final : public Component {
    SPOTFAKE_TYPE(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100, 100};

    // The rect on screen in pixels (x, y, width, height), origin bottom-left.
    glm::vec4 screenRect() const;
    bool contains(const glm::vec2& screenPoint) const;
    glm::vec2 screenCenter() const;
    Canvas* canvas() const;
};

// A call of a script operation by name, set in the scene file:
//   {"target": "GameManager", "component": "GameManager", "op": "Hide_btn"}
struct Binding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    // Calls it through the component's registered operations; errors become log lines.
    void call(Context& engine) const;
};

inline void remapRefs(Binding& b, const RefRemap& remap) { remapRefs(b.target, remap); }

template <>
struct Codec<Binding> {
    static void read(const nlohmann::json& j, Binding& b, LoadContext& ctx);
    static nlohmann::json write(const Binding& b);
};

// Something drawn: an image, a text, a button's face, a slider.
class Graphic : public Component {
public:
    static const char* staticTypeName() { return "Graphic"; }
    glm::vec4 color{1, 1, 1, 1};
    bool raycastTarget = true;  // whether it takes the pointer (and counts as "over a control")
    void setEnabled(bool enabled) override;
};

class Image final : public Graphic {
    SPOTFAKE_TYPE(Image)
public:
    std::string sprite;  // an image of Assets/, or empty for a plain rectangle
};

enum class TextAlign { Left, Center, Right };

class Text final : public Graphic {
    SPOTFAKE_TYPE(Text)
public:
    Text() { raycastTarget = false; color = {0.1f, 0.1f, 0.1f, 1}; }
    std::string text;
    float fontSize = 48;  // canvas units
    TextAlign alignment = TextAlign::Center;
};

// A button: click, press and release bindings. Click fires on a release over the button
// that was pressed; press and release bindings serve hold buttons.
class Button final : public Component {
    SPOTFAKE_TYPE(Button)
public:
    bool interactable = true;
    std::vector<Binding> onClick;
    std::vector<Binding> onPointerDown;
    std::vector<Binding> onPointerUp;
    // The code side of onClick, for controls made in code.
    std::vector<std::function<void()>> clickListeners;
    void setEnabled(bool enabled) override;
};

// A horizontal slider. Setting the value, from a drag or from code, clamps it and tells
// every listener whenever it actually changes.
class Slider final : public Component {
    SPOTFAKE_TYPE(Slider)
public:
    bool interactable = true;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    glm::vec4 fillColor{0.95f, 0.75f, 0.2f, 1};
    glm::vec4 trackColor{0.2f, 0.2f, 0.2f, 0.8f};
    void setEnabled(bool enabled) override;

    float value() const { return value_; }
    void setValue(float value);
    // Sets the value without telling the listeners (the scene file's starting value).
    void setValueWithoutNotify(float value);
    // Registers a listener; returns its id.
    int addListener(std::function<void(float)> listener);
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    float normalizedValue() const;

private:
    float value_ = 0;
    std::vector<std::pair<int, std::function<void(float)>>> listeners_;
    int nextListener_ = 1;
};

template <>
struct Codec<TextAlign> {
    static void read(const nlohmann::json& j, TextAlign& a, LoadContext& ctx);
    static nlohmann::json write(TextAlign a);
};

}  // namespace engine
