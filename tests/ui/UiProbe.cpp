/*
 * Registers the probe's click count and operations under the string names that bindings use.
 */
#include "ui/UiFixture.h"

#include "engine/core/TypeRegistry.h"

void UiProbe::describe(engine::TypeBuilder<UiProbe>& type) {
    type.state("clicks", &UiProbe::clicks)
        .op("Click", &UiProbe::Click)
        .op("Down", &UiProbe::Down)
        .op("Up", &UiProbe::Up)
        .op("Fail", &UiProbe::Fail);
}

SPOTFAKE_REGISTER(UiProbe)
