// True_Camera: picks the forest true view's differences. On a release during play it casts
// from the true view's camera; a hit tagged "True" is painted, matched against the keyword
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
class boxmove;

class True_Camera : public engine::Behaviour {
    SPOTFAKE_TYPE(True_Camera)
public:
    engine::Ref<engine::Camera> T_camera;      // the true view's camera
    std::shared_ptr<engine::Material> light_e;  // the highlight material
    engine::Ref<GameManager> manager;
    engine::Ref<boxmove> c_move;  // the fake view's pan camera, whose chill blocks picks
    // Counterparts in the fake view, stages 1 to 5.
    std::vector<engine::Ref<engine::GameObject>> F_forest1, F_forest2, F_forest3, F_forest4, F_forest5;
    engine::Ref<LightManager> l_manager;

private:
    // Keywords of the true view, stages 1 to 5.
    std::vector<std::string> True_f, True_f2, True_f3, True_f4, True_f5;

public:
    True_Camera();

    void Start() override;
    void Update() override;
};
