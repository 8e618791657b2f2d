/*
 * Compares GameManager's found count with the one kept from the last frame and vibrates when it
 * has risen.
 */
#include "Other/FindFeedback.h"

#include "Script/SceneLookup.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

void FindFeedback::Start() {
    manager = script::findScript<GameManager>(scene(), "GameManager", "manager");
    // Starting from the current count keeps finds already made from vibrating.
    seen = manager->foundCount();
}

void FindFeedback::Update() {
    if (manager->foundCount() > seen) engine().vibrate(milliseconds);
    // Stored even when the count falls, so the next rise is noticed.
    seen = manager->foundCount();
}

void FindFeedback::describe(engine::TypeBuilder<FindFeedback>& type) {
    type.field("milliseconds", &FindFeedback::milliseconds)
        .state("manager", &FindFeedback::manager)
        .state("seen", &FindFeedback::seen);
}

SPOTFAKE_REGISTER(FindFeedback)
