// AnalyticsBootstrap: starts the analytics client. One exists at a time (a second copy
// destroys its own object when created); on its first frame it asks for the client's
// dependency check and, when the check reports them available, initialises the client. The
// game never waits for it: events logged before are kept by the client.
#pragma once

#include "engine/core/Behaviour.h"

class AnalyticsBootstrap : public engine::Behaviour {
    SPOTFAKE_TYPE(AnalyticsBootstrap)
public:
    // The current instance: empty at app start and once its object is destroyed, so a copy
    // in a later scene takes over.
    static engine::Ref<AnalyticsBootstrap> instance;

    void Awake() override;
    void Start() override;
};
