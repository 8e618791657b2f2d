// DontDestroySingleObject: keeps the first object that carries it alive across scene loads
// for the whole run. A later copy (the same scene loaded again) destroys its own object as
// soon as it is created, so there is only ever one.
#pragma once

#include "engine/core/Behaviour.h"

class DontDestroySingleObject : public engine::Behaviour {
    SPOTFAKE_TYPE(DontDestroySingleObject)
public:
    // The kept instance: empty at app start, and again once its object is destroyed.
    static const engine::Ref<DontDestroySingleObject>& Instance() { return instance_; }

    void Awake() override;

private:
    static engine::Ref<DontDestroySingleObject> instance_;
};
