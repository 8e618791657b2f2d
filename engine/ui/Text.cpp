/*
 * Stores a text's alignment as a word and registers the type's fields.
 */
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"

namespace engine {

// The match is exact, so "Left" is refused; a refused value is reported and leaves the alignment
// as it was.
void Codec<TextAlign>::read(const nlohmann::json& j, TextAlign& a, LoadContext& ctx) {
    if (j == "left") a = TextAlign::Left;
    else if (j == "center") a = TextAlign::Center;
    else if (j == "right") a = TextAlign::Right;
    else ctx.error("\"left\", \"center\" or \"right\"", j);
}

nlohmann::json Codec<TextAlign>::write(TextAlign a) {
    switch (a) {
    case TextAlign::Left: return "left";
    case TextAlign::Right: return "right";
    // Leaves the switch so that the last return also serves a value outside the enum.
    case TextAlign::Center: break;
    }
    return "center";
}

void Text::describe(TypeBuilder<Text>& type) {
    type.field("color", &Text::color)
        .field("raycastTarget", &Text::raycastTarget)
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment);
}

SPOTFAKE_REGISTER(Text)

}  // namespace engine
