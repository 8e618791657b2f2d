/*
 * Turns two-finger distance changes and wheel movement into zoom amounts and gives the same amount
 * to both views' rigs. Update handles a running pinch, then its end, and the wheel separately
 * after that. The finger ids and lastDistance carry the gesture from frame to frame.
 */
#include "Other/PinchZoom.h"

#include "Script/SceneLookup.h"
#include "Script/boxmove.h"
#include "Script/spin1.h"

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/core/TypeRegistry.h"

#include <cmath>

namespace {
// The wheel axis moves this much a notch (engine/platform's backends).
constexpr float kScrollPerNotch = 0.1f;

// Clears all four pan directions, so the pan camera has no swipe left to act on.
void dropSwipe(boxmove& pan) {
    pan.right = pan.left = pan.top = pan.down = false;
}
}  // namespace

void PinchZoom::Start() { manager = script::findScript<GameManager>(scene(), "GameManager", "manager"); }

// Covers every pointer that zoomBoth and the pinch use without a check of their own; c_moveT is
// not among them, so Update tests it separately.
bool PinchZoom::inPlay() const {
    return manager->Gameplay && manager->c_move && manager->c_move->enabled() && manager->c_spin &&
           manager->c_spinT;
}

void PinchZoom::zoomBoth(float amount) {
    // One amount for both rigs, from the fake view's size: the views stay one size.
    manager->c_spin->zoomBy(amount);
    manager->c_spinT->zoomBy(amount);
}

void PinchZoom::Update() {
    engine::Input& input = engine().input();
    const bool play = inPlay();
    if (input.touchCount() >= 2 && play) {
        const engine::Touch& a = input.getTouch(0);
        const engine::Touch& b = input.getTouch(1);
        const float distance = glm::length(a.position - b.position);
        // On the first frame, or when a finger is exchanged for another, the distance is only
        // recorded. Measuring against the old pair would make the zoom jump.
        if (!pinching || a.fingerId != fingerA || b.fingerId != fingerB) {
            if (!pinching) {
                dropSwipe(*manager->c_move);
                if (manager->c_moveT) dropSwipe(*manager->c_moveT);
            }
            pinching = true;
            fingerA = a.fingerId;
            fingerB = b.fingerId;
        } else if (lastDistance > 0 && distance > 0) {
            // Fingers twice as far apart show the diorama twice as big.
            zoomBoth(manager->c_spin->C_size * (lastDistance / distance - 1));
        }
        // Updated each frame, so each step covers just the latest change: at size 5, fingers going
        // from 100 to 200 apart ask for 5 * (0.5 - 1) = -2.5.
        lastDistance = distance;
    } else if (pinching) {
        // Reached when a finger lifts and also when the manager leaves play with both still down.
        pinching = false;
        fingerA = fingerB = -1;
        if (play) manager->Chill();
    }

    const float scroll = input.getAxis("Mouse ScrollWheel");
    // A power makes equal notches in and out cancel: with wheelStep 0.1, one notch takes size 5 to
    // 4.5 and one back multiplies by 1 / 0.9, within the rigs' bounds.
    if (scroll != 0 && play && std::isfinite(scroll))
        zoomBoth(manager->c_spin->C_size * (std::pow(1 - wheelStep, scroll / kScrollPerNotch) - 1));
}

void PinchZoom::describe(engine::TypeBuilder<PinchZoom>& type) {
    type.field("wheelStep", &PinchZoom::wheelStep)
        .state("manager", &PinchZoom::manager)
        .state("pinching", &PinchZoom::pinching)
        .state("fingerA", &PinchZoom::fingerA)
        .state("fingerB", &PinchZoom::fingerB)
        .state("lastDistance", &PinchZoom::lastDistance);
}

SPOTFAKE_REGISTER(PinchZoom)
