#include "Scripts/AdScript/AttributionConnector.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Attribution.h"
#include "engine/services/Services.h"

namespace {
constexpr const char* kMenuScene = "Select(Test)";
}

void AttributionConnector::Awake() { AttributionSDKKey.value = engine().subsystem<engine::Services>().attributionKey(); }

void AttributionConnector::Start() { AttributionConnect(); }

void AttributionConnector::OnApplicationPause(bool pause) {
    if (!pause) AttributionConnect();
}

void AttributionConnector::AttributionConnect() {
    // With no key there is nothing to connect; the settings said so once at start.
    if (!AttributionSDKKey.empty()) {
        engine::Attribution client = engine::Attribution::getInstance(engine(), AttributionSDKKey.value);
        client.setAppStoreType(engine::AppStore::GooglePlay);
        client.connect();
        engine().log().debug("attribution connected");
    }
    ChangeGameScene();
}

void AttributionConnector::ChangeGameScene() { engine().loadScene(kMenuScene); }

void AttributionConnector::describe(engine::TypeBuilder<AttributionConnector>& type) {
    // Dumped as its tag; from the settings only (one given in a scene file is ignored with
    // one error line, and the scene loads).
    type.field("AttributionSDKKey", &AttributionConnector::AttributionSDKKey)
        .op("AttributionConnect", &AttributionConnector::AttributionConnect)
        .op("ChangeGameScene", &AttributionConnector::ChangeGameScene);
}

SPOTFAKE_REGISTER(AttributionConnector)
