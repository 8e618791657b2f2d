// Sdirection: writes its object's world position to the debug log, "start" after it on the
// first frame, then every frame. A development aid for placing cameras.
#pragma once

#include "engine/core/Behaviour.h"

class Sdirection : public engine::Behaviour {
    SPOTFAKE_TYPE(Sdirection)
private:
    float x = 0;  // unused
    float y = 0;  // unused
    float z = 0;  // set to 58 on the first frame; nothing reads it

public:
    void Start() override;
    void Update() override;
};
