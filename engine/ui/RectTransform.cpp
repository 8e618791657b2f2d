/*
 * Answers where a control is on the screen through the layout helpers, and registers its fields.
 * The rect is worked out afresh on each call, so it follows a moved parent or a changed anchor at
 * once, at the cost of climbing the ancestors.
 */
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"

namespace engine {

glm::vec4 RectTransform::screenRect() const { return layout::rectOf(gameObject()); }

bool RectTransform::contains(const glm::vec2& p) const { return layout::contains(screenRect(), p); }

glm::vec2 RectTransform::screenCenter() const {
    glm::vec4 r = screenRect();
    return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

Canvas* RectTransform::canvas() const { return layout::nearestCanvas(gameObject()); }

void RectTransform::describe(TypeBuilder<RectTransform>& type) {
    type.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .single();
}

SPOTFAKE_REGISTER(RectTransform)

}  // namespace engine
