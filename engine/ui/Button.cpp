/*
 * Registers the button's scene-file fields and tells the scene when the button is switched on or
 * off.
 */
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"

namespace engine {

void Button::setEnabled(bool enabled) {
    Component::setEnabled(enabled);
    // A button not yet attached has no object to tell.
    if (attached()) gameObject().layoutChanged();
}

void Button::describe(TypeBuilder<Button>& type) {
    type.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPointerDown", &Button::onPointerDown)
        .field("onPointerUp", &Button::onPointerUp);
}

SPOTFAKE_REGISTER(Button)

}  // namespace engine
