#include "Script/AnalyticsBootstrap.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"

#include <string>

engine::Ref<AnalyticsBootstrap> AnalyticsBootstrap::instance;

void AnalyticsBootstrap::Awake() {
    if (!instance)
        instance = this;
    else
        scene().destroy(gameObject());
}

void AnalyticsBootstrap::Start() {
    // The continuation runs on the check's worker thread: it may touch only the client
    // (thread-safe) and the log's worker queue, never this script or the scene, which may
    // be gone by then.
    engine::Analytics& analytics = engine().subsystem<engine::Services>().analytics();
    engine::Log& log = engine().log();
    analytics.checkAndFixDependenciesAsync([&analytics, &log](int status) {
        if (status == 0) {
            analytics.defaultInstance();
            log.writeFromWorker(engine::LogKind::Log, "analytics initialised");
        } else {
            log.writeFromWorker(engine::LogKind::Error,
                                "analytics dependencies not resolved: " + std::to_string(status));
        }
    });
}

void AnalyticsBootstrap::describe(engine::TypeBuilder<AnalyticsBootstrap>&) {}

SPOTFAKE_REGISTER(AnalyticsBootstrap)
