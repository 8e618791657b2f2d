/*
 * Pans the forest camera by key or swipe, shows a tap effect, and picks differences in the fake
 * view. In play, Update first moves by the direction flags, then lets the pointer change them, so
 * a new swipe shows in the next frame's pan. The flag chill ties the parts together: a swipe
 * raises it, the tap effect and both forest pickers refuse to act while it is up, and a delayed
 * call lowers it. After a clear, the camera drifts back towards its starting offset instead. The
 * counters limit and limit_ud record how far it has panned and must change along with the
 * position.
 */
#include "Script/boxmove.h"

#include "Script/GameManager.h"
#include "Script/Pick.h"
#include "Script/LightManager.h"
#include "Script/SceneLookup.h"
#include "Script/spin1.h"

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/core/TypeRegistry.h"

namespace {
// Added to the pan counter once a frame; the distance moved is this times kPanSpeed times the
// frame time. At 0.02 s a frame that is 0.2 * 20 * 0.02 = 0.08 units.
constexpr float kPanStep = 0.2f;
constexpr float kFastExtra = 0.4f;
constexpr int kPanSpeed = 20;
// Pointer travel needed on one axis for a swipe. The comparisons are strict, so a travel of
// exactly 40 is still a tap.
constexpr float kSwipe = 40;
constexpr float kDriftStep = 0.6f;
constexpr float kPickRange = 100;

glm::vec3 pointer3(const engine::Input& input) { return glm::vec3(input.mousePosition(), 0); }
}  // namespace

boxmove::boxmove()
    : T_forest1(5), T_forest2(5), T_forest3(5), T_forest4(5), T_forest5(5),
      Fake_f(5), Fake_f2(5), Fake_f3(5), Fake_f4(5), Fake_f5(5) {}

void boxmove::Start() {
    at = transform().position();
    limit = 0;
    engine::Scene& s = scene();
    l_manager = script::findScript<LightManager>(s, "FT_lightManager", "l_manager");
    manager = script::findScript<GameManager>(s, "GameManager", "manager");
    move = script::findScript<spin1>(s, "Camerabox(Fake)left", "move");

    // Entry i shares its found flag and marker with entry i of True_Camera's tables, so the two
    // sets must be kept in the same order.
    Fake_f = {"axe", "banana", "butterfly", "pigeon", "shovel"};
    Fake_f2 = {"open", "broom", "window", "wheat", "core"};
    Fake_f3 = {"bolt", "penguin", "helloween", "tail", "Moon"};
    Fake_f4 = {"leaf", "grass", "snake", "burned", "spider"};
    Fake_f5 = {"Cactus", "Face", "elephant", "lotus", "bread"};
}

void boxmove::Update() {
    engine::Input& input = engine().input();
    if (manager->Gameplay) {
        movement();
        if (input.getMouseButtonDown(0)) {
            // Stored before swipe() runs in this frame, so the travel starts from zero and not
            // from the previous press. Clearing the directions also stops a pan that is still
            // going.
            mouseStartPos = pointer3(input);
            setDirection(false, false, false, false);
        }
        // While the button is held, a swipe or a press that touched a control ends the frame here,
        // so the steps below are skipped.
        if (input.getMouseButton(0) && !swipe()) return;
        if (input.getMouseButtonUp(0)) release();
        // release() only schedules the lowering of chill, so chill still tells here, and in pick()
        // below, whether this press was a swipe.
        if (!chill && input.getMouseButtonUp(0)) tapEffect();
    } else if (manager->Gameclear) {
        drift();
    }
    // Also reached when play is off; pick() has its own tests for the instance, the release, the
    // tag and chill.
    pick();
}

// Zeroes the counters together with the local position. Resetting only one of them would shift the
// pan bounds away from the place the camera really is.
void boxmove::Reset_P() {
    limit = 0;
    limit_ud = 0;
    move->effect_s = false;
    transform().setLocalPosition(glm::vec3(0));
}

// Run by name from release(), through the op registered in describe, so the string and the
// registration must agree.
void boxmove::btn_up() { chill = false; }

// One step value serves the whole pass and carries from each direction into the next.
void boxmove::movement() {
    engine::Input& input = engine().input();
    const bool fast = manager->camera_S;
    float a = 0;
    // The bound is tested before the step, so the counter can pass it by less than one step: from
    // -24.9 a fast step of 0.6 ends at -25.5, and the next frame refuses to go further left.
    if ((input.getKey(engine::Key::Q) || left) && limit > -sride) {
        limit -= kPanStep;
        a -= kPanStep;
        if (fast) {
            limit -= kFastExtra;
            a -= kFastExtra;
        }
        moveAlong(transform().right(), a, false);
    }
    if ((input.getKey(engine::Key::E) || right) && limit < sride) {
        limit += kPanStep;
        a += kPanStep;
        if (fast) {
            limit += kFastExtra;
            a += kFastExtra;
        }
        moveAlong(transform().right(), a, false);
    }
    if ((top || input.getKey(engine::Key::Up)) && limit_ud < topdown) {
        limit_ud += kPanStep;
        a += kPanStep;
        if (fast) {
            limit_ud += kFastExtra;
            a += kFastExtra;
        }
        moveAlong(transform().up(), a, true);
    }
    if ((input.getKey(engine::Key::Down) || down) && limit_ud > -topdown) {
        limit_ud -= kPanStep;
        a -= kPanStep;
        if (fast) {
            limit_ud -= kFastExtra;
            a -= kFastExtra;
        }
        moveAlong(transform().up(), a, true);
    }
    // Comes before the bounds are set, because Reset_P clears effect_s, and the bounds then drop
    // to 25 in the same pass.
    if (input.getKeyUp(engine::Key::Z)) Reset_P();
    // Takes effect in the next pass. If the bound falls from 40 to 25 while limit is 35, panning
    // right is refused but panning left still works, so the camera can come back.
    sride = topdown = move->effect_s ? 40 : 25;
}

void boxmove::moveAlong(const glm::vec3& axis, float a, bool vertical) {
    transform().setPosition(transform().position() + (a * axis) * float(kPanSpeed) * engine().time().deltaTime);
    glm::vec3 p = transform().position();
    at = vertical ? glm::vec3(0, p.y, 0) : glm::vec3(p.x, 0, 0);
}

// Returns true only while the press is still a possible tap: off the controls since it began and
// within 40 of its start on both axes.
bool boxmove::swipe() {
    engine::Input& input = engine().input();
    glm::vec3 d = pointer3(input) - mouseStartPos;
    if (input.isPointerOverControl()) {
        // Stays set until release() clears it, so a press that slides off a control does not turn
        // into a swipe.
        isUI = true;
        return false;
    }
    if (isUI) return false;
    // Sideways travel is tested first and wins: a drag of (50, -60) pans right, not down.
    if (d.x > kSwipe) {
        setDirection(true, false, false, false);
    } else if (d.x < -kSwipe) {
        setDirection(false, true, false, false);
    } else if (d.y > kSwipe) {
        setDirection(false, false, true, false);
    } else if (d.y < -kSwipe) {
        setDirection(false, false, false, true);
    } else {
        // A drag that comes back inside the window leaves the direction flags as they are, so the
        // pan it started goes on until the release.
        return true;
    }
    chill = true;
    return false;
}

void boxmove::release() {
    // The half-second delay keeps chill up through the releasing frame, whichever order the
    // scripts update in, so True_Camera also sees that a swipe has just ended.
    Invoke("btn_up", 0.5f);
    isUI = false;
    glm::vec3 d = pointer3(engine().input()) - mouseStartPos;
    if (d.x > kSwipe || d.x < -kSwipe) {
        right = false;
        left = false;
    }
    // A release well below the press keeps a sideways pan set earlier in the press going.
    if (d.y < -kSwipe) {
        top = false;
        down = false;
    } else {
        setDirection(false, false, false, false);
    }
}

void boxmove::tapEffect() {
    engine().log().debug("エフェクト");
    // The pointer's depth is 0, so the point is pushed 10 units along the camera's forward
    // direction to put the effect in front of it.
    glm::vec3 p = mainCamera->screenToWorldPoint(pointer3(engine().input())) + mainCamera->transform().forward() * 10.0f;
    // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is the identity: no rotation.
    engine::GameObject& effect = scene().instantiate(*cube, &transform(), p, glm::quat(1, 0, 0, 0));
    // The template's scale, so the size chosen now shows from the next tap on.
    cube->transform().setLocalScale(glm::vec3(move->effect_s ? 3.0f : 5.0f));
    engine().destroyAfter(effect, 0.9f);
}

// Each test of a pair sees what the one before left.
void boxmove::drift() {
    const float dt = engine().time().deltaTime;
    engine::Transform& t = transform();
    // The drift keeps the ratio between counter and distance used by movement(), 20 times the
    // frame time per counter unit. At an even frame rate, the counter therefore nears 0 as the
    // camera nears its starting offset.
    const float step = kDriftStep * kPanSpeed;
    if (limit > 0) {
        limit -= kDriftStep;
        t.setPosition(t.position() - (t.right() * step) * dt);
        at = glm::vec3(t.position().x, 0, 0);
    }
    // Near the centre both tests can run in one frame: 0.4 drops to -0.2 above, then rises back to
    // 0.4 here. The two moves are equal and opposite, so the camera stays put.
    if (limit < 0) {
        limit += kDriftStep;
        t.setPosition(t.position() + (t.right() * step) * dt);
        at = glm::vec3(t.position().x, 0, 0);
    }
    if (limit_ud > 0) {
        limit_ud -= kDriftStep;
        t.setPosition(t.position() - (t.up() * step) * dt);
        at = glm::vec3(t.position().x, t.position().y, 0);
    }
    if (limit_ud < 0) {
        limit_ud += kDriftStep;
        t.setPosition(t.position() + (t.up() * step) * dt);
        at = glm::vec3(t.position().x, t.position().y, 0);
    }
}

// The forest fake view's pick: only the instance on "Main Camera" picks.
void boxmove::pick() {
    if (gameObject().name() != "Main Camera") return;
    engine::Input& input = engine().input();
    if (!input.getMouseButtonUp(0)) return;
    engine::Ref<engine::Camera> camera(engine::Camera::main(scene()));
    camera.setLabel(engine::internLabel("the main camera"));
    auto hit = engine().subsystem<engine::Physics>().raycast(camera->screenPointToRay(input.mousePosition()), kPickRange);
    if (!hit) return;
    engine::GameObject& object = *hit->gameObject;
    if (!object.compareTag("Fake")) return;
    // Must precede markHit, which paints the object and turns its collider off at once; the
    // release that ends a swipe would otherwise use up a difference.
    if (chill) return;
    script::markHit(engine(), object, "はFake", light_e);
    const std::string name = object.name();
    // Unlike the shared scan, the loops below do not stop at a stage's first match, so a name that
    // fits two entries of one stage finds both. They run over the length of Fake_f and read each
    // table with at(), so no table may be shorter.
    const script::PickStages stages = {{
        {&Fake_f, &manager->Fake_F, &l_manager->light_F, &T_forest1},
        {&Fake_f2, &manager->Fake_F2, &l_manager->light_F2, &T_forest2},
        {&Fake_f3, &manager->Fake_F3, &l_manager->light_F3, &T_forest3},
        {&Fake_f4, &manager->Fake_F4, &l_manager->light_F4, &T_forest4},
        {&Fake_f5, &manager->Fake_F5, &l_manager->light_F5, &T_forest5},
    }};
    // Every matching pair of index and stage, index first.
    for (std::size_t i = 0; i < Fake_f.size(); ++i)
        for (const script::PickStage& stage : stages)
            if (script::nameHolds(name, stage.keywords->at(i)))
                script::actOnMatch(stage, i, [this] { manager->find_true(); }, light_e, true);
}

// Writes all four flags at once, so setting one direction cancels the one before; all false stops
// the pan unless a key is held.
void boxmove::setDirection(bool r, bool l, bool t, bool d) {
    right = r;
    left = l;
    top = t;
    down = d;
}

void boxmove::describe(engine::TypeBuilder<boxmove>& type) {
    type.state("at", &boxmove::at)
        .field("limit", &boxmove::limit)
        .field("limit_ud", &boxmove::limit_ud)
        .field("sride", &boxmove::sride)
        .field("topdown", &boxmove::topdown)
        .field("light_e", &boxmove::light_e)
        .field("move", &boxmove::move)
        .field("l_manager", &boxmove::l_manager)
        .field("manager", &boxmove::manager)
        .field("cube", &boxmove::cube)
        .field("T_forest1", &boxmove::T_forest1)
        .field("T_forest2", &boxmove::T_forest2)
        .field("T_forest3", &boxmove::T_forest3)
        .field("T_forest4", &boxmove::T_forest4)
        .field("T_forest5", &boxmove::T_forest5)
        .field("chill", &boxmove::chill)
        .field("mainCamera", &boxmove::mainCamera)
        .state("Fake_f", &boxmove::Fake_f)
        .state("Fake_f2", &boxmove::Fake_f2)
        .state("Fake_f3", &boxmove::Fake_f3)
        .state("Fake_f4", &boxmove::Fake_f4)
        .state("Fake_f5", &boxmove::Fake_f5)
        .state("mouseStartPos", &boxmove::mouseStartPos)
        .field("right", &boxmove::right)
        .field("left", &boxmove::left)
        .field("top", &boxmove::top)
        .field("down", &boxmove::down)
        .field("isUI", &boxmove::isUI)
        .op("Reset_P", &boxmove::Reset_P)
        .op("btn_up", &boxmove::btn_up);
}

SPOTFAKE_REGISTER(boxmove)
