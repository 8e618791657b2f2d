/*
 * Tracks how long play has gone without a find and, on request, marks one unfound difference in
 * both views. Update counts the idle time, restarts it when the number of finds changes, and
 * drives the control's glow. Show chooses the difference and starts the countdown in ringLeft;
 * from then on Update calls placeRings each frame until the time is up or the difference is found.
 * Both go through stageNumber and isFound, so the stage and the flags are read afresh from
 * GameManager.
 */
#include "Other/Hint.h"

#include "Script/SceneLookup.h"
#include "Script/StageManager.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTau = 6.2831853f;
// Rings stand this far towards their camera: an orthographic view draws them the same size
// and in the same place, but in front of the props round the difference.
constexpr float kTowardsCamera = 12;
}  // namespace

void Hint::Start() {
    manager = script::findScript<GameManager>(scene(), "GameManager", "manager");
    hideRings();
}

// Takes the first set flag among elements 1 to 5; element 0 is passed over. A result of 0 means no
// manager, no stage manager or no flag set.
int Hint::stageNumber() const {
    if (!manager || !manager->stage_mana) return 0;
    const std::vector<bool>& flags = manager->stage_mana->stage;
    for (int n = 1; n <= 5 && n < static_cast<int>(flags.size()); ++n)
        if (flags[static_cast<std::size_t>(n)]) return n;
    return 0;
}

// An index outside the flags, or no current stage, reads as not found. Show therefore checks the
// stage number first; otherwise it would choose difference 0 with no stage to show it in.
bool Hint::isFound(int index) const {
    const int n = stageNumber();
    if (!manager || n == 0) return false;
    const GameManager& g = *manager;
    // Both tables are in stage order, so stage n is at n - 1; the check above keeps n within 1 to
    // 5.
    const std::vector<bool>* forest[5] = {&g.Fake_F, &g.Fake_F2, &g.Fake_F3, &g.Fake_F4, &g.Fake_F5};
    const std::vector<bool>* seaFlags[5] = {&g.fake_Sea, &g.fake_Sea2, &g.fake_Sea3, &g.fake_Sea4, &g.fake_Sea5};
    const std::vector<bool>& flags = *(sea ? seaFlags : forest)[n - 1];
    return index >= 0 && index < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(index)];
}

void Hint::Update() {
    const float dt = engine().time().deltaTime;
    clock += dt;
    // Outside play the idle time starts over and the control returns to plain white, so neither a
    // glow nor a ring is left behind on a cleared stage.
    if (!manager || !manager->Gameplay || manager->Gameclear) {
        idle = 0;
        if (button) button->color = glm::vec4(1);
        hideRings();
        return;
    }
    int now = 0;
    for (int i = 0; i < 5; ++i) now += isFound(i) ? 1 : 0;
    // Tested for a change, not a rise, so a count that drops back also restarts the wait.
    if (now != found) {
        found = now;
        idle = 0;
    }
    idle += dt;
    if (button) {
        // The sine is shifted from -1..1 to 0..1 and beats 1.2 times a second. A beat of 0 gives
        // white and 1 gives glowColor.
        const float beat = glowing() ? 0.5f + 0.5f * std::sin(clock * kTau * 1.2f) : 0;
        button->color = glm::mix(glm::vec4(1), glowColor, beat);
    }
    if (ringLeft > 0) {
        ringLeft -= dt;
        if (ringLeft <= 0 || isFound(ringIndex)) hideRings();
        else placeRings();
    }
}

void Hint::Show() {
    if (!manager || !manager->Gameplay || manager->Gameclear) return;
    const int n = stageNumber();
    if (n == 0) return;
    // The loop stops at the first unfound index; -1 afterwards means all five are found and there
    // is nothing to ring.
    ringIndex = -1;
    for (int i = 0; i < 5 && ringIndex < 0; ++i)
        if (!isFound(i)) ringIndex = i;
    if (ringIndex < 0) return;
    // Asking for a hint counts like a find: the glow stops and the wait begins again.
    idle = 0;
    ringLeft = ringSeconds;
    placeRings();
}

void Hint::placeRings() {
    const int n = stageNumber();
    // Stage 3, difference 2 gives (3 - 1) * 5 + 2 = 12. With stage 0 the sum is negative and wraps
    // to a huge slot, which the size check below turns into no target.
    const std::size_t slot = static_cast<std::size_t>((n - 1) * 5 + ringIndex);
    const std::vector<engine::Ref<engine::GameObject>>* targets[2] = {&fakeObjects, &trueObjects};
    for (std::size_t k = 0; k < 2 && k < rings.size(); ++k) {
        engine::SpriteRenderer* ring = rings[k].get();
        if (!ring) continue;
        engine::GameObject* target = slot < targets[k]->size() ? (*targets[k])[slot].get() : nullptr;
        engine::Camera* camera = k < manager->cameras.size() ? manager->cameras[k].get() : nullptr;
        // Hides the ring for this frame only; the countdown goes on, so it can reappear if the
        // target becomes active again.
        if (!target || !camera || !target->activeInHierarchy()) {
            ring->setVisible(false);
            continue;
        }
        // Round what the player sees: the difference's collider, which fits its model.
        glm::vec3 centre = target->transform().position();
        float across = 1;
        if (auto* box = target->getComponent<engine::BoxCollider>().get()) {
            centre = target->transform().transformPoint(box->center);
            // abs keeps a mirrored object's negative scale from giving a negative size. The
            // longest side then sizes the ring: 2 wide at scale -1.5 counts as 3.
            const glm::vec3 size = box->size * glm::abs(target->transform().lossyScale());
            across = std::max({size.x, size.y, size.z});
        }
        // t runs from 0 to 1 over the ring's life, giving three pulses whatever ringSeconds is;
        // the max avoids a division by zero. For an object 2 across, the scale swings between 3.2
        // and 3.7.
        const float t = 1 - ringLeft / std::max(ringSeconds, 1e-3f);
        const float pulse = 0.5f + 0.5f * std::sin(t * kTau * 3);
        engine::Transform& at = ring->gameObject().transform();
        at.setPosition(centre - camera->transform().forward() * kTowardsCamera);
        at.setLocalScale(glm::vec3(across * (1.6f + 0.25f * pulse)));
        ring->color.a = 0.65f + 0.35f * pulse;
        ring->setVisible(true);
    }
}

// Zeroing ringLeft is what stops Update from placing the rings again on the next frame.
void Hint::hideRings() {
    ringLeft = 0;
    for (auto& ring : rings)
        if (ring) ring->setVisible(false);
}

void Hint::describe(engine::TypeBuilder<Hint>& type) {
    type.field("button", &Hint::button)
        .field("rings", &Hint::rings)
        .field("fakeObjects", &Hint::fakeObjects)
        .field("trueObjects", &Hint::trueObjects)
        .field("sea", &Hint::sea)
        .field("idleSeconds", &Hint::idleSeconds)
        .field("ringSeconds", &Hint::ringSeconds)
        .field("glowColor", &Hint::glowColor)
        .state("manager", &Hint::manager)
        .state("idle", &Hint::idle)
        .state("ringLeft", &Hint::ringLeft)
        .state("ringIndex", &Hint::ringIndex)
        .state("found", &Hint::found)
        .state("clock", &Hint::clock)
        .op("Show", &Hint::Show);
}

SPOTFAKE_REGISTER(Hint)
