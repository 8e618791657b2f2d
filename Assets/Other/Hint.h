// Hint: a helping hand for a player who is stuck. After `idleSeconds` of play without a
// find, the hint control in the top bar glows; a tap on it pulses a ring around one
// difference not found yet, in both views at once, for `ringSeconds`. Presentation only:
// it reads the play state and the stage's objects, and writes nothing but its own control's
// colour and its two rings (no flag, count, key or log line).
#pragma once

#include "Script/GameManager.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Controls.h"

#include <vector>

class Hint : public engine::Behaviour {
    SPOTFAKE_TYPE(Hint)
public:
    engine::Ref<engine::Image> button;                      // the hint control's face
    std::vector<engine::Ref<engine::SpriteRenderer>> rings;  // [0] the fake view's ring, [1] the true view's
    // Each view's object of every difference, stage by stage: element (stage - 1) * 5 + i
    // is difference i of that stage (the other stages' are gone once the stage is built).
    std::vector<engine::Ref<engine::GameObject>> fakeObjects, trueObjects;
    bool sea = false;          // whose found flags to read: the sea world's or the forest's
    float idleSeconds = 30;    // play without a find before the control glows
    float ringSeconds = 2;     // how long a ring pulses
    glm::vec4 glowColor{1, 0.78f, 0.25f, 1};  // the control's colour at the top of its glow

private:
    engine::Ref<GameManager> manager;  // "GameManager", taken on the first frame
    float idle = 0;                    // seconds of play since the last find (or hint)
    float ringLeft = 0;                // seconds the ring still shows
    int ringIndex = -1;                // the difference the ring is round
    int found = 0;                     // finds of this stage seen so far
    float clock = 0;                   // drives the glow's and the ring's beat

public:
    void Start() override;
    void Update() override;
    // The control's click: ring a difference not found yet (the first by index).
    void Show();

    int stageNumber() const;  // the stage being played, 1 to 5, or 0
    bool isFound(int index) const;
    bool glowing() const { return idle >= idleSeconds; }

private:
    void placeRings();
    void hideRings();
};
