// Zoom: zooms the main camera with a two-finger pinch and the mouse wheel. Spreading the
// fingers or scrolling forward makes the orthographic size smaller (zooms in); the size
// stays within its bounds.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

class Zoom : public engine::Behaviour {
    SPOTFAKE_TYPE(Zoom)
private:
    float zoomOutmin = 5;  // smallest orthographic size
    float zoonINmax = 25;  // largest orthographic size

public:
    engine::Ref<engine::Camera> T_camera;  // kept for the scene; the zoom acts on the main camera

    void Update() override;

private:
    void zoomBy(float amount);
};
