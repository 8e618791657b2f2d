// LightManager: the marker objects of every difference, per world and stage. Element i of
// a list lights up when difference i of that stage is found. It only holds the lists.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

#include <vector>

class LightManager : public engine::Behaviour {
    SPOTFAKE_TYPE(LightManager)
public:
    std::vector<engine::Ref<engine::GameObject>> light_F;
    std::vector<engine::Ref<engine::GameObject>> light_F2;
    std::vector<engine::Ref<engine::GameObject>> light_F3;
    std::vector<engine::Ref<engine::GameObject>> light_F4;
    std::vector<engine::Ref<engine::GameObject>> light_F5;
    std::vector<engine::Ref<engine::GameObject>> light_S;
    std::vector<engine::Ref<engine::GameObject>> light_S2;
    std::vector<engine::Ref<engine::GameObject>> light_S3;
    std::vector<engine::Ref<engine::GameObject>> light_S4;
    std::vector<engine::Ref<engine::GameObject>> light_S5;
};
