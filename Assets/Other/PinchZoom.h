// PinchZoom: zooms both play views together with a two-finger pinch and the mouse wheel,
// through the rigs' own zoom (spin1::zoomBy), so the two views keep one size within the
// zoom buttons' bounds. It acts only in play, while the pan cameras are on (not during the
// intro, the clear or with the volume panel open).
//
// While two fingers are down the press is hidden from every script (Input), so nothing
// picks or ripples; a swipe the first finger had begun is dropped when the second lands,
// so nothing pans; and when the gesture ends, GameManager's Chill treats the fingers'
// lifting as a button's release: no tap.
#pragma once

#include "Script/GameManager.h"

#include "engine/core/Behaviour.h"

class PinchZoom : public engine::Behaviour {
    SPOTFAKE_TYPE(PinchZoom)
public:
    float wheelStep = 0.1f;  // the share of the view's size one wheel notch zooms

private:
    engine::Ref<GameManager> manager;  // "GameManager", taken on the first frame
    bool pinching = false;
    int fingerA = -1, fingerB = -1;  // the two fingers the distance is measured between
    float lastDistance = 0;

public:
    void Start() override;
    void Update() override;

private:
    bool inPlay() const;
    void zoomBoth(float amount);
};
