/*
 * Reduces a scene that holds all five stages to the one chosen in the preferences. Start hides the
 * buttons, schedules their return, then picks the forest or sea build by the active scene's name;
 * in another scene the stage objects are left alone. The preferences become flags first, and each
 * set flag runs its build, so exactly one is expected to be set.
 */
#include "Script/StageManager.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"

#include <array>
#include <string>

namespace {
using Pair = std::vector<engine::Ref<engine::GameObject>>;
}

void StageManager::Start() {
    btn.at(0)->setActive(false);
    btn.at(1)->setActive(false);
    // The call is made by name: the string must match the op registered in describe, or the
    // buttons would stay hidden.
    Invoke("Set_btn", 4);

    const std::string& name = engine().activeSceneName();
    if (name == "F_Stage1(Test)") {
        readFlags();
        for (int n = 1; n <= 5; ++n)
            if (stage.at(n)) buildForest(n);
    }
    if (name == "Sea_Stage(Test)") {
        readFlags();
        for (int n = 1; n <= 5; ++n)
            if (stage.at(n)) buildSea(n);
    }
}

void StageManager::Set_btn() {
    btn.at(0)->setActive(true);
    btn.at(1)->setActive(true);
}

void StageManager::readFlags() {
    engine::Prefs& prefs = engine().subsystem<engine::Prefs>();
    // A key counts only when it holds its own stage number: stage[3] must be 3. A missing key
    // reads as 0, which equals none of 1 to 5, so its flag is false.
    for (int n = 1; n <= 5; ++n) stage.at(n) = prefs.getInt("stage[" + std::to_string(n) + "]", 0) == n;
}

void StageManager::buildForest(int n) {
    struct Row {
        std::array<int, 4> destroyed;  // stage numbers, 0 = none
        glm::vec3 sun;
    };
    // Stages 3 to 5 leave stage 1's pair as the scene lays it out.
    static const Row kRows[5] = {
        {{2, 3, 4, 5}, {120, 120, 0}},
        {{1, 3, 4, 5}, {120, 60, 0}},
        {{2, 4, 5, 0}, {100, -300, 0}},
        {{2, 3, 5, 0}, {-90, -180, 0}},
        {{2, 3, 4, 0}, {120, 70, 0}},
    };
    Pair* pairs[6] = {nullptr, &F_stage, &F_stage2, &F_stage3, &F_stage4, &F_stage5};
    // Rows are counted from 0 and stages from 1: stage 4 uses kRows[3], which destroys the pairs
    // of stages 2, 3 and 5 and turns the sun to (-90, -180, 0).
    const Row& row = kRows[n - 1];
    for (int d : row.destroyed) {
        // The 0 entries only pad the row to four; pairs[0] is null and must not be dereferenced.
        if (d == 0) continue;
        scene().destroy(*pairs[d]->at(0));
        scene().destroy(*pairs[d]->at(1));
    }
    pairs[n]->at(0)->setActive(true);
    pairs[n]->at(1)->setActive(true);
    light_G->transform().setLocalEulerAngles(row.sun);
}

void StageManager::buildSea(int n) {
    // The other stages in the order their pairs are destroyed: stage n's slot in 2, 3, 4, 5
    // order is taken by stage 1.
    Pair* pairs[6] = {nullptr, &S_stage, &S_stage2, &S_stage3, &S_stage4, &S_stage5};
    std::array<int, 4> others{2, 3, 4, 5};
    // For stage 3 this overwrites slot 1 and gives 2, 1, 4, 5, so the kept stage drops out of the
    // list. Stage 1 is not in the list to begin with and needs no swap.
    if (n != 1) others[static_cast<std::size_t>(n - 2)] = 1;
    // Works by element, not by stage: object 0 of the kept pair is activated and object 0 of the
    // four others destroyed, then the same for object 1.
    for (std::size_t e = 0; e < 2; ++e) {
        pairs[n]->at(e)->setActive(true);
        for (int o : others) scene().destroy(*pairs[o]->at(e));
    }
}

void StageManager::describe(engine::TypeBuilder<StageManager>& type) {
    type.field("btn", &StageManager::btn)
        .atLeast(2)  // Start hides both
        .field("stage", &StageManager::stage)
        .atLeast(6)  // Start reads the flags of stages 1 to 5
        .field("light_G", &StageManager::light_G)
        .field("F_stage", &StageManager::F_stage)
        .field("F_stage2", &StageManager::F_stage2)
        .field("F_stage3", &StageManager::F_stage3)
        .field("F_stage4", &StageManager::F_stage4)
        .field("F_stage5", &StageManager::F_stage5)
        .field("S_stage", &StageManager::S_stage)
        .field("S_stage2", &StageManager::S_stage2)
        .field("S_stage3", &StageManager::S_stage3)
        .field("S_stage4", &StageManager::S_stage4)
        .field("S_stage5", &StageManager::S_stage5)
        .op("Set_btn", &StageManager::Set_btn);
}

SPOTFAKE_REGISTER(StageManager)
