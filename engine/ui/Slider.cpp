/*
 * Keeps a slider's value inside its bounds and tells listeners when it changes. Both setters go
 * through constrain, but only setValue calls the listeners.
 */
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float constrain(const Slider& s, float v) {
    // Bounds set the wrong way round still give a range (std::clamp would be undefined).
    float lo = std::min(s.minValue, s.maxValue);
    float hi = std::max(s.minValue, s.maxValue);
    v = std::min(std::max(v, lo), hi);
    if (s.wholeNumbers) v = std::round(v);
    return v;
}
}  // namespace

void Slider::setValue(float value) {
    float next = constrain(*this, value);
    // Compared after constraining, so a drag past the end tells nobody: at 1 in a range of 0 to 1,
    // setValue(3) stops here.
    if (next == value_) return;
    value_ = next;
    // A copy: a listener may add or remove listeners.
    auto listeners = listeners_;
    // value_ is read for each call, so if one listener moves the slider again, those after it get
    // the newer value.
    for (auto& [id, listener] : listeners)
        if (listener) listener(value_);
}

void Slider::setValueWithoutNotify(float value) { value_ = constrain(*this, value); }

int Slider::addListener(std::function<void(float)> listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

// Bounds the wrong way round still work: from 10 to 0, a value of 2 gives -8 / -10 = 0.8.
float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    if (span == 0) return 0;
    return std::clamp((value_ - minValue) / span, 0.0f, 1.0f);
}

void Slider::setEnabled(bool enabled) {
    Component::setEnabled(enabled);
    if (attached()) gameObject().layoutChanged();
}

void Slider::describe(TypeBuilder<Slider>& type) {
    type.field("interactable", &Slider::interactable)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("fillColor", &Slider::fillColor)
        .field("trackColor", &Slider::trackColor)
        .property("value", &Slider::value, &Slider::setValueWithoutNotify);
}

SPOTFAKE_REGISTER(Slider)

}  // namespace engine
