#include "Script/UI_manager.h"

#include "Script/GameManager.h"
#include "Script/SceneLookup.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

void UI_manager::Start() {
    back_white = gameObject().getComponent<engine::Image>();
    back_white.setLabel(engine::internLabel("back_white"));
    manager = script::findScript<GameManager>(scene(), "GameManager", "manager");
}

void UI_manager::Update() {
    if (manager->Gameclear) return;  // the fade freezes where it stands
    float t = static_cast<float>(engine().time().timeSinceLevelLoad);
    // 0.8 minus a clamped ratio: it goes below 0 (drawn transparent) from 3.2 s on.
    back_white->color.a = 0.8f - std::clamp(t / fadeDuration, 0.0f, 1.0f);
}

void UI_manager::describe(engine::TypeBuilder<UI_manager>& type) {
    type.field("back_white", &UI_manager::back_white)
        .field("manager", &UI_manager::manager)
        .field("fadeDuration", &UI_manager::fadeDuration);
}

SPOTFAKE_REGISTER(UI_manager)
