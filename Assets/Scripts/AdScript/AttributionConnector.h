// AttributionConnector: the start scene's script. On its first frame, and again whenever
// the app is resumed while it exists, it connects the install-attribution client with the
// game's SDK key and opens the menu, "Select(Test)". The key comes from the settings
// ($SPOTFAKE_ATTRIBUTION_KEY or settings.json), never from a scene file; with none set,
// attribution is off and the menu still opens.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/services/SdkKey.h"

class AttributionConnector : public engine::Behaviour {
    SPOTFAKE_TYPE(AttributionConnector)
private:
    engine::SdkKey AttributionSDKKey;  // taken from the settings when the object is created

public:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool pause) override;

    void AttributionConnect();
    void ChangeGameScene();
};
