/*
 * Gives an image's colour, pointer flag and sprite their names in scene data.
 */
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"

namespace engine {

void Image::describe(TypeBuilder<Image>& type) {
    type.field("color", &Image::color).field("raycastTarget", &Image::raycastTarget).field("sprite", &Image::sprite);
}

SPOTFAKE_REGISTER(Image)

}  // namespace engine
