// SeaRaycast_True: picks the sea true view's differences. On every release it casts from
// the true view's camera; a hit tagged "True" is painted, matched against the keyword
// tables and, for each stage that matches, found in both views.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <vector>

class GameManager;
class LightManager;

class SeaRaycast_True : public engine::Behaviour {
    SPOTFAKE_TYPE(SeaRaycast_True)
public:
    engine::Ref<engine::Camera> T_camera;  // the true view's camera
    engine::Ref<LightManager> l_manager;
    engine::Ref<GameManager> manager;
    // Counterparts in the fake view, stages 1 to 5.
    std::vector<engine::Ref<engine::GameObject>> F_sea, F_sea2, F_sea3, F_sea4, F_sea5;
    std::shared_ptr<engine::Material> light_e;  // the highlight material

private:
    // Keywords of the true view, stages 1 to 5.
    std::vector<std::string> true_sea, true_sea2, true_sea3, true_sea4, true_sea5;

public:
    SeaRaycast_True();

    void Start() override;
    void Update() override;
};
