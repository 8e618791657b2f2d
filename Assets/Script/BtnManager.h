// BtnManager: the stage select menu. It moves between the start menu, the world choice and
// the two stage lists, shows the clear badges the play scenes saved, reopens the list of the
// world the player just left, and starts a stage: the stage keys, then the world's scene.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

#include <glm/glm.hpp>
#include <vector>

class HomeAudio;

class BtnManager : public engine::Behaviour {
    SPOTFAKE_TYPE(BtnManager)
public:
    // Progress as read on the first frame: [0] reopen this world's list, [k] stage k cleared.
    std::vector<bool> f_clear, sea_clear;
    engine::Ref<engine::Camera> camera;     // its background tells the open world
    glm::vec4 backgroundColor{0, 0, 1, 1};  // background of the sea world
    glm::vec4 foregroundColor{0, 1, 0, 1};  // background of the forest world
    // Badges: [1..5] stages 1 to 5, [6] the world's all-clear badge; [0] unused.
    std::vector<engine::Ref<engine::GameObject>> fclear_I, sclear_I;
    // [0] start menu, [1] stage select screen, [2] the world choice on it.
    std::vector<engine::Ref<engine::GameObject>> menu;
    std::vector<engine::Ref<engine::GameObject>> sample;  // [0] forest list, [1] sea list
    std::vector<engine::Ref<engine::GameObject>> texts;   // labels of the menu; nothing reads them
    engine::Ref<engine::AudioSource> audioSource;         // the click, on this object
    engine::Ref<HomeAudio> homeAudio;                     // the music switch, on "GameManager"

    BtnManager();

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Screens.
    void Forest_Set();
    void Sea_Set();
    void Ftoselect_btn();
    void Seato_select_btn();
    void stage_select_Set();
    void Smenu_Set();

    // Stage buttons.
    void F1_btn();
    void F2_btn();
    void F3_btn();
    void F4_btn();
    void F5_btn();
    void Sea_btn();
    void Sea2_btn();
    void Sea3_btn();
    void Sea4_btn();
    void Sea5_btn();

    void Music_off();

private:
    void click();
    // Writes the stage keys for stage n, loads the world's scene; forest buttons log `line`.
    void startStage(int n, const char* sceneName, const char* line);
    void clearReopenKeys();
};
