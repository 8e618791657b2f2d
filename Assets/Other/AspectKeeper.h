// AspectKeeper: keeps a camera's view at a fixed aspect ratio on any screen, with bars left
// and right on a wider screen, above and below on a narrower one. Every frame it replaces
// the camera's viewport rectangle.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

#include <glm/glm.hpp>

class AspectKeeper : public engine::Behaviour {
    SPOTFAKE_TYPE(AspectKeeper)
private:
    glm::vec2 aspectVec{0};                    // the target ratio, width (x) to height (y); from the scene
    engine::Ref<engine::Camera> targetCamera;  // the camera whose viewport is set; from the scene
    bool saidUnset_ = false;                   // the missing ratio was reported

public:
    void Update() override;
};
