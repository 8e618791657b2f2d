/*
 * Turns a pointer release into a find in the forest's true view. It depends on two other scripts
 * each time: GameManager says whether play is on and keeps the found flags, and the boxmove on
 * "Main Camera" says whether the release ended a swipe. A release that passes both, and hits an
 * object with the right tag, goes through the shared marking and scanning steps, with
 * GameManager's find_true called after each match.
 */
#include "Script/True_Camera.h"

#include "Script/GameManager.h"
#include "Script/Pick.h"
#include "Script/LightManager.h"
#include "Script/SceneLookup.h"
#include "Script/boxmove.h"

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/core/TypeRegistry.h"

True_Camera::True_Camera()
    : F_forest1(5), F_forest2(5), F_forest3(5), F_forest4(5), F_forest5(5),
      True_f(5), True_f2(5), True_f3(5), True_f4(5), True_f5(5) {}

void True_Camera::Start() {
    engine::Scene& s = scene();
    l_manager = script::findScript<LightManager>(s, "FT_lightManager", "l_manager");
    manager = script::findScript<GameManager>(s, "GameManager", "manager");
    // The lookup is by object name, so the chill read here belongs to the same boxmove instance
    // that does the fake view's picking.
    c_move = script::findScript<boxmove>(s, "Main Camera", "c_move");

    // Entry i pairs with entry i of boxmove's tables, though the words may differ: "mushroom" here
    // and "banana" there are both entry 1 of stage 1, and either one sets Fake_F[1] and lights
    // light_F[1].
    True_f = {"axe", "mushroom", "butterfly", "pigeon", "shovel"};
    True_f2 = {"closed", "broom", "window", "Sun", "apple"};
    True_f3 = {"gear", "hen", "pumkin", "windmill", "sun"};
    True_f4 = {"leaf", "grass", "snake", "fish", "spider"};
    True_f5 = {"Cactus", "noface", "elephant", "lotus", "skull"};
}

void True_Camera::Update() {
    // Tested on each frame before the input is read, so a release made outside play is dropped,
    // not kept for later.
    if (!manager->Gameplay) return;
    engine::Input& input = engine().input();
    if (!input.getMouseButtonUp(0)) return;
    auto hit = engine().subsystem<engine::Physics>().raycast(T_camera->screenPointToRay(input.mousePosition()), 100);
    if (!hit) return;
    engine::GameObject& object = *hit->gameObject;
    if (!object.compareTag("True")) return;
    // boxmove sets chill while a swipe is held and clears it half a second after the release. This
    // test must come before markHit, or the release that ends a pan would paint whatever lies
    // under the pointer.
    if (c_move->chill) return;
    script::markHit(engine(), object, "はTrue", light_e);
    const script::PickStages stages = {{
        {&True_f, &manager->Fake_F, &l_manager->light_F, &F_forest1},
        {&True_f2, &manager->Fake_F2, &l_manager->light_F2, &F_forest2},
        {&True_f3, &manager->Fake_F3, &l_manager->light_F3, &F_forest3},
        {&True_f4, &manager->Fake_F4, &l_manager->light_F4, &F_forest4},
        {&True_f5, &manager->Fake_F5, &l_manager->light_F5, &F_forest5},
    }};
    // Only stage 1's fake-view object stops taking taps.
    script::scanFirstMatchPerStage(object.name(), stages, [this] { manager->find_true(); }, light_e,
                                   [](int stage) { return stage == 1; });
}

void True_Camera::describe(engine::TypeBuilder<True_Camera>& type) {
    type.field("T_camera", &True_Camera::T_camera)
        .field("light_e", &True_Camera::light_e)
        .field("manager", &True_Camera::manager)
        .field("c_move", &True_Camera::c_move)
        .field("F_forest1", &True_Camera::F_forest1)
        .field("F_forest2", &True_Camera::F_forest2)
        .field("F_forest3", &True_Camera::F_forest3)
        .field("F_forest4", &True_Camera::F_forest4)
        .field("F_forest5", &True_Camera::F_forest5)
        .field("l_manager", &True_Camera::l_manager)
        .state("True_f", &True_Camera::True_f)
        .state("True_f2", &True_Camera::True_f2)
        .state("True_f3", &True_Camera::True_f3)
        .state("True_f4", &True_Camera::True_f4)
        .state("True_f5", &True_Camera::True_f5);
}

SPOTFAKE_REGISTER(True_Camera)
