/*
 * Registers the ten marker lists by name with the engine's type registry and holds no logic of its
 * own; the pickers index these lists in step with their keyword tables, so element order matters.
 */
#include "Script/LightManager.h"

#include "engine/core/TypeRegistry.h"

void LightManager::describe(engine::TypeBuilder<LightManager>& type) {
    type.field("light_F", &LightManager::light_F)
        .field("light_F2", &LightManager::light_F2)
        .field("light_F3", &LightManager::light_F3)
        .field("light_F4", &LightManager::light_F4)
        .field("light_F5", &LightManager::light_F5)
        .field("light_S", &LightManager::light_S)
        .field("light_S2", &LightManager::light_S2)
        .field("light_S3", &LightManager::light_S3)
        .field("light_S4", &LightManager::light_S4)
        .field("light_S5", &LightManager::light_S5);
}

SPOTFAKE_REGISTER(LightManager)
