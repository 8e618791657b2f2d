// Audiomanager: the play scene's sound settings. One volume slider sets the music and every
// effect source together; the music is capped at maxVolume; an indicator shows whether
// sound is on, and "soundmute" tells the menu. It opens and closes the volume panel, with
// the pan cameras stopped while it is open. The scene starts silent when the menu's music
// was off as the stage was entered ("otomute").
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Controls.h"

#include <vector>

class boxmove;
class GameManager;

class Audiomanager : public engine::Behaviour {
    SPOTFAKE_TYPE(Audiomanager)
public:
    using Sources = std::vector<engine::Ref<engine::AudioSource>>;

    Sources bgm;  // [0] the music
    Sources se;   // [0] an effect source that follows the slider
    // The five effect groups; empty slots are skipped.
    Sources F1_se, F2_se, F3_se, F4_se, F5_se;
    engine::Ref<engine::GameObject> btn;                    // the rest of the volume panel
    std::vector<engine::Ref<engine::GameObject>> S_images;  // [0] sound on, [1] sound off
    engine::Ref<engine::Slider> slider;                     // the volume; 0 is silent
    bool otomute = false;                                   // the stage was entered muted
    engine::Ref<boxmove> move, moveT;                       // pan cameras of the two views
    float maxVolume = 0.4f;                                 // the music's cap
    engine::Ref<GameManager> manager;

    Audiomanager();

    void Start() override;
    void FixedUpdate() override;

    void volumeOn();   // opens the volume panel
    void volumeOff();  // closes it
    void SetSEVolume_SE2(float volume);
    void SetSEVolume_SE3(float volume);
    void SetSEVolume_SE4(float volume);
    void SetSEVolume_SE5(float volume);

private:
    void SetSEVolume(float volume);  // group 1
    // Registers a slider listener. It dies with this script, and a missing source it
    // meets becomes one error line naming `name` instead of ending the caller's work.
    void listen(const char* name, void (Audiomanager::*apply)(float));
    void setMusic(float volume);
    void setEffect(float volume);
    // The music source, bgm[0]; nullptr (said once) when the scene gives none.
    engine::AudioSource* music();
    bool saidNoMusic_ = false;
};
