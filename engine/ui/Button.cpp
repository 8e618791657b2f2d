#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Controls.h"

namespace engine {

void Button::describe(TypeBuilder<Button>& type) {
    type.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPointerDown", &Button::onPointerDown)
        .field("onPointerUp", &Button::onPointerUp);
}

SPOTFAKE_REGISTER(Button)

}  // namespace engine
