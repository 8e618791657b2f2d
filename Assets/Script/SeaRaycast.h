// SeaRaycast: picks the sea fake view's differences. On every release it casts from the
// scene's main camera; a hit tagged "Fake" is painted, matched against the keyword tables
// and, for each stage that matches, found in both views.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <vector>

class GameManager;
class LightManager;

class SeaRaycast : public engine::Behaviour {
    SPOTFAKE_TYPE(SeaRaycast)
public:
    engine::Ref<LightManager> l_manager;
    engine::Ref<GameManager> manager;
    // Counterparts in the true view, stages 1 to 5.
    std::vector<engine::Ref<engine::GameObject>> T_sea, T_sea2, T_sea3, T_sea4, T_sea5;
    std::shared_ptr<engine::Material> light_e;  // the highlight material

private:
    // Keywords of the fake view, stages 1 to 5.
    std::vector<std::string> fake_sea, fake_sea2, fake_sea3, fake_sea4, fake_sea5;

public:
    SeaRaycast();

    void Start() override;
    void Update() override;
};
