/*
 * Turns a pointer release into a find in the sea's true view, as the mirror of SeaRaycast. The
 * found flags and markers are the very lists the fake view's picker uses, while the keywords and
 * the counterparts to paint are this side's own. Control runs from the ray through the tag test to
 * the shared marking and scanning steps, which call back into GameManager after each match.
 */
#include "Script/SeaRaycast_True.h"

#include "Script/GameManager.h"
#include "Script/Pick.h"
#include "Script/LightManager.h"
#include "Script/SceneLookup.h"

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/core/TypeRegistry.h"

// Gives each counterpart list and each table five slots. Start replaces the tables; a counterpart
// slot left empty is skipped when a match is painted.
SeaRaycast_True::SeaRaycast_True()
    : F_sea(5), F_sea2(5), F_sea3(5), F_sea4(5), F_sea5(5),
      true_sea(5), true_sea2(5), true_sea3(5), true_sea4(5), true_sea5(5) {}

void SeaRaycast_True::Start() {
    engine::Scene& s = scene();
    l_manager = script::findScript<LightManager>(s, "FT_lightManager", "l_manager");
    manager = script::findScript<GameManager>(s, "GameManager", "manager");

    // Entry i must describe the same difference as entry i of the fake view's table, even where
    // the objects differ: "dagger(True)" here and "khopesh(Fake)" there are both entry 2 of stage
    // 5 and share fake_Sea5[2].
    true_sea = {"cloud", "swarm", "gull", "star", "Treasure"};
    true_sea2 = {"buoy(True)", "lounger(True)", "surfingBoard(True)", "man-beach(True)", "cap-baseball(True)"};
    true_sea3 = {"box-traingle(True)", "drink-coconut(True)", "guitar(True)", "lifeBuoy(True)", "package-box(True)"};
    true_sea4 = {"boy-beach_Rig", "icon_anchor(true)", "gems_Pink(True)", "ball-beach(True)", "fish_intree(True)"};
    true_sea5 = {"Bluefish(True)", "goblet(True)", "dagger(True)", "guidepost(True)", "wheel-wood(True)"};
}

// Picks in every frame of the scene: swipes, buttons and the play state never block it.
void SeaRaycast_True::Update() {
    engine::Input& input = engine().input();
    if (!input.getMouseButtonUp(0)) return;
    // T_camera is a registered field that Start does not look up, so it has to be set before the
    // first release.
    auto hit = engine().subsystem<engine::Physics>().raycast(T_camera->screenPointToRay(input.mousePosition()), 1000);
    if (!hit) return;
    engine::GameObject& object = *hit->gameObject;
    if (!object.compareTag("True")) return;
    script::markHit(engine(), object, "はTrue", light_e);
    const script::PickStages stages = {{
        {&true_sea, &manager->fake_Sea, &l_manager->light_S, &F_sea},
        {&true_sea2, &manager->fake_Sea2, &l_manager->light_S2, &F_sea2},
        {&true_sea3, &manager->fake_Sea3, &l_manager->light_S3, &F_sea3},
        {&true_sea4, &manager->fake_Sea4, &l_manager->light_S4, &F_sea4},
        {&true_sea5, &manager->fake_Sea5, &l_manager->light_S5, &F_sea5},
    }};
    // The scan goes on after a stage has matched, so a name that fits entries in two stages runs
    // the bookkeeping twice, each time after that stage's flag and marker are set. Returning true
    // turns off the fake-view partner's box collider too, so the pair is not tapped again from
    // there.
    script::scanFirstMatchPerStage(object.name(), stages, [this] { manager->find_true_inSea(); }, light_e,
                                   [](int) { return true; });
}

void SeaRaycast_True::describe(engine::TypeBuilder<SeaRaycast_True>& type) {
    type.field("T_camera", &SeaRaycast_True::T_camera)
        .field("l_manager", &SeaRaycast_True::l_manager)
        .field("manager", &SeaRaycast_True::manager)
        .field("F_sea", &SeaRaycast_True::F_sea)
        .field("F_sea2", &SeaRaycast_True::F_sea2)
        .field("F_sea3", &SeaRaycast_True::F_sea3)
        .field("F_sea4", &SeaRaycast_True::F_sea4)
        .field("F_sea5", &SeaRaycast_True::F_sea5)
        .field("light_e", &SeaRaycast_True::light_e)
        .state("true_sea", &SeaRaycast_True::true_sea)
        .state("true_sea2", &SeaRaycast_True::true_sea2)
        .state("true_sea3", &SeaRaycast_True::true_sea3)
        .state("true_sea4", &SeaRaycast_True::true_sea4)
        .state("true_sea5", &SeaRaycast_True::true_sea5);
}

SPOTFAKE_REGISTER(SeaRaycast_True)
