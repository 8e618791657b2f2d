// StageManager: builds the stage the store asks for. On its first frame it reads the stage
// keys, keeps and activates that stage's pair of objects, destroys the other stages' pairs,
// turns the forest's sun light, and hides two buttons for the 4-second intro.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

#include <vector>

class StageManager : public engine::Behaviour {
    SPOTFAKE_TYPE(StageManager)
public:
    std::vector<engine::Ref<engine::GameObject>> btn;  // [0], [1]: hidden during the intro
    std::vector<bool> stage;                           // stage flags; [n] for stage n, [0] unused
    engine::Ref<engine::GameObject> light_G;           // the forest's sun light
    // Forest stages 1 to 5: elements 0 and 1 are the stage's pair.
    std::vector<engine::Ref<engine::GameObject>> F_stage, F_stage2, F_stage3, F_stage4, F_stage5;
    // Sea stages 1 to 5.
    std::vector<engine::Ref<engine::GameObject>> S_stage, S_stage2, S_stage3, S_stage4, S_stage5;

    void Start() override;
    void Set_btn();

private:
    void readFlags();
    void buildForest(int n);
    void buildSea(int n);
};
