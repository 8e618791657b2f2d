#include "Other/AspectKeeper.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

void AspectKeeper::Update() {
    // Without a ratio there is no viewport to keep: said once, and the camera left as it is.
    if (!(aspectVec.x > 0 && aspectVec.y > 0)) {
        if (!saidUnset_)
            engine().log().error("AspectKeeper on " + gameObject().describe() +
                                 ": aspectVec is not set (a width and a height above 0); the camera's viewport "
                                 "is left as it is");
        saidUnset_ = true;
        return;
    }
    const float screen =
        static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
    const float m = (aspectVec.x / aspectVec.y) / screen;
    if (m < 1)
        targetCamera->rect = {0.5f - m / 2, 0, m, 1};  // bars left and right
    else
        targetCamera->rect = {0, 0.5f - 1 / (2 * m), 1, 1 / m};  // bars above and below
}

void AspectKeeper::describe(engine::TypeBuilder<AspectKeeper>& type) {
    // A zero or negative side would give an empty or inverted view: refuse it at load.
    type.checkedField("aspectVec", &AspectKeeper::aspectVec,
                      [](const glm::vec2& v, const nlohmann::json& found, engine::LoadContext& ctx) {
                          if (found.is_array() && !(v.x > 0 && v.y > 0))
                              ctx.error("a width and a height both above 0", found);
                      })
        .field("targetCamera", &AspectKeeper::targetCamera);
}

SPOTFAKE_REGISTER(AspectKeeper)
