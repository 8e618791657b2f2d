/*
 * Turns a pointer release into a find in the sea's fake view. Start fetches the two managers and
 * fills five keyword tables; Update casts a ray through the main camera and hands a tagged hit to
 * the shared steps in Pick.h. Those steps write into lists held by GameManager and LightManager,
 * the same ones the true view's picker writes, so a find from either side lands in one place.
 * Start has to run first, since Update dereferences both managers.
 */
#include "Script/SeaRaycast.h"

#include "Script/GameManager.h"
#include "Script/Pick.h"
#include "Script/LightManager.h"
#include "Script/SceneLookup.h"

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/core/TypeRegistry.h"

SeaRaycast::SeaRaycast()
    : T_sea(5), T_sea2(5), T_sea3(5), T_sea4(5), T_sea5(5),
      fake_sea(5), fake_sea2(5), fake_sea3(5), fake_sea4(5), fake_sea5(5) {}

void SeaRaycast::Start() {
    engine::Scene& s = scene();
    l_manager = script::findScript<LightManager>(s, "FT_lightManager", "l_manager");
    manager = script::findScript<GameManager>(s, "GameManager", "manager");

    // The position in a table links the two views: "crate-box(Fake)" is entry 0 of stage 3, so a
    // match sets fake_Sea3[0], lights light_S3[0] and paints T_sea3[0]. Reordering one table alone
    // would pair the wrong objects.
    fake_sea = {"cloud", "swarm", "gull", "star", "Treasure"};
    fake_sea2 = {"buoy(Fake)", "lounger(Fake)", "surfingBoard(Fake)", "man-beach(Fake)", "cap-baseball(Fake)"};
    fake_sea3 = {"crate-box(Fake)", "drink-coconut(Fake)", "guitar(Fake)", "lifeBuoy(Fake)", "package-box(Fake)"};
    fake_sea4 = {"boy-beach_Rig", "icon_anchor(Fake)", "gems_Pink(Fake)", "ball-beach(Fake)", "fish_intree(Fake)"};
    fake_sea5 = {"Bluefish(Fake)", "goblet(Fake)", "khopesh(Fake)", "electric(Fake)", "Wheel(Fake)"};
}

// Picks in every frame of the scene: swipes, buttons and the play state never block it.
void SeaRaycast::Update() {
    engine::Input& input = engine().input();
    if (!input.getMouseButtonUp(0)) return;
    engine::Ref<engine::Camera> camera(engine::Camera::main(scene()));
    camera.setLabel(engine::internLabel("the main camera"));
    auto hit = engine().subsystem<engine::Physics>().raycast(camera->screenPointToRay(input.mousePosition()), 1000);
    if (!hit) return;
    engine::GameObject& object = *hit->gameObject;
    if (!object.compareTag("Fake")) return;
    // The hit is painted and loses its collider before the tables are searched, so a tagged object
    // that matches no keyword is still painted.
    script::markHit(engine(), object, "はFake", light_e);
    // A match indexes the found flags and the markers with at(), which throws past the end; only
    // the counterpart list may be short.
    const script::PickStages stages = {{
        {&fake_sea, &manager->fake_Sea, &l_manager->light_S, &T_sea},
        {&fake_sea2, &manager->fake_Sea2, &l_manager->light_S2, &T_sea2},
        {&fake_sea3, &manager->fake_Sea3, &l_manager->light_S3, &T_sea3},
        {&fake_sea4, &manager->fake_Sea4, &l_manager->light_S4, &T_sea4},
        {&fake_sea5, &manager->fake_Sea5, &l_manager->light_S5, &T_sea5},
    }};
    script::scanFirstMatchPerStage(object.name(), stages, [this] { manager->find_true_inSea(); }, light_e,
                                   [](int) { return true; });
}

void SeaRaycast::describe(engine::TypeBuilder<SeaRaycast>& type) {
    type.field("l_manager", &SeaRaycast::l_manager)
        .field("manager", &SeaRaycast::manager)
        .field("T_sea", &SeaRaycast::T_sea)
        .field("T_sea2", &SeaRaycast::T_sea2)
        .field("T_sea3", &SeaRaycast::T_sea3)
        .field("T_sea4", &SeaRaycast::T_sea4)
        .field("T_sea5", &SeaRaycast::T_sea5)
        .field("light_e", &SeaRaycast::light_e)
        .state("fake_sea", &SeaRaycast::fake_sea)
        .state("fake_sea2", &SeaRaycast::fake_sea2)
        .state("fake_sea3", &SeaRaycast::fake_sea3)
        .state("fake_sea4", &SeaRaycast::fake_sea4)
        .state("fake_sea5", &SeaRaycast::fake_sea5);
}

SPOTFAKE_REGISTER(SeaRaycast)
