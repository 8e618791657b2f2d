/*
 * Works out a canvas's pixel scale, registers its fields and reports enabled changes to the
 * layout.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"

namespace engine {

float Canvas::scaleFactor() const {
    float height = 1080;
    if (attached() && gameObject().scene().hasEngine()) height = static_cast<float>(engine().screenHeight());
    // A zero or negative reference height would put every control at infinity.
    return referenceResolution.y > 0 ? height / referenceResolution.y : 1.0f;
}

void Canvas::setEnabled(bool enabled) {
    Component::setEnabled(enabled);
    if (attached()) gameObject().layoutChanged();
}

void Canvas::describe(TypeBuilder<Canvas>& type) {
    type.field("referenceResolution", &Canvas::referenceResolution).field("sortOrder", &Canvas::sortOrder).single();
}

SPOTFAKE_REGISTER(Canvas)

}  // namespace engine
