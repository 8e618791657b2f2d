// GameManager: the play scene's controller. It holds the found flags the pickers write,
// registers and counts each difference, runs the intro, the clear sequence and the advance
// to the next stage, and handles the in-play buttons (zoom, rotate, panel, home, speed).
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Controls.h"

#include <memory>
#include <string>
#include <vector>

class boxmove;
class spin1;
class StageManager;
class Whiteout;

class GameManager : public engine::Behaviour {
    SPOTFAKE_TYPE(GameManager)
private:
    engine::Ref<engine::AudioSource> audioSource;  // plays its own clip on four buttons

public:
    bool Gameplay = false;   // the stage is in play
    bool Gameclear = false;  // the stage has been cleared; never cleared again
    bool camera_S = false;   // fast camera mode
    // Forest found flags, stages 1 to 5; element i is difference i.
    std::vector<bool> Fake_F, Fake_F2, Fake_F3, Fake_F4, Fake_F5;
    // Sea found flags, stages 1 to 5.
    std::vector<bool> fake_Sea, fake_Sea2, fake_Sea3, fake_Sea4, fake_Sea5;

private:
    // Forest check flags: the difference has been registered (counted).
    std::vector<bool> check, F2_check, F3_check, F4_check, F5_check;
    // Sea check flags.
    std::vector<bool> Sea_check, Sea_check2, Sea_check3, Sea_check4, Sea_check5;

public:
    std::vector<engine::Ref<engine::Camera>> cameras;        // [0] fake view, [1] true view
    std::vector<engine::Ref<engine::GameObject>> btns;       // in-play buttons; [5] the sliding panel
    std::vector<engine::Ref<engine::GameObject>> images;     // images and panels; [3] the home panel
    std::vector<engine::Ref<engine::GameObject>> FT_image;   // targets of per-difference effects
    std::shared_ptr<engine::Material> light_e;               // the highlight material
    std::vector<engine::Ref<engine::GameObject>> move_posi;  // tween target positions
    engine::Ref<engine::Text> FT_count;                      // the found counter
    engine::Ref<Whiteout> white;                             // the clear fade
    float C_start_p = 25;                                    // size the zoom-outs stop at
    engine::Ref<boxmove> c_move, c_moveT;                    // pan cameras, fake and true view
    engine::Ref<spin1> c_spin, c_spinT;                      // orbit rigs, fake and true view
    engine::Ref<StageManager> stage_mana;                    // the stage flags

private:
    bool nospin = false, nosride = false, nozoom = false;  // hold-button interlock
    bool open = false;                                     // the home panel is open
    float c_size = 0, c_size2 = 0;  // sizes of cameras[0] and [1] as the zoom-outs track them
    float outspeed = 0;             // intro zoom-out rate, size units per second
    int count = 0;                  // differences registered in this stage

public:
    GameManager();

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Differences registered so far (presentation reads it: Other/FindFeedback).
    int foundCount() const { return count; }

    // Bookkeeping, called by the pickers after they set a found flag.
    void find_true();
    void find_true_inSea();

    // Play flow.
    void GameStart();
    void Clear();
    void W_out();
    void Back_Testhome();
    void Homeback_btn();
    void Reset();

    // In-play buttons.
    void ZoomInBtn_On();
    void ZoomInBtn_up();
    void ZoomOutBtn_On();
    void ZoomOutBtn_up();
    void R_roop_On();
    void R_roop_up();
    void L_roop_On();
    void L_roop_up();
    void Hide_btn();
    void Hideback_btn();
    void Homebackopen_btn();
    void close();
    void NoHomeback_btn();
    void Camera_Speed_one();
    void Camera_Speed_half();
    void Chill();
    void btn_up();

private:
    void moveTo(const engine::Ref<engine::GameObject>& object, const engine::Ref<engine::GameObject>& target,
                float seconds);
    // The on-screen buttons always write a rig flag on both rigs together.
    void setOnBothRigs(bool spin1::*flag, bool value);
    void playClip();
    void tintOrange(int a, int b);
    void writeKey(const std::string& key, int value);
    bool advanceStage();  // the advance of a stage 1 to 4; true when it loads
    static std::string stageKey(int n);
};
