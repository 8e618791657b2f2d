// ServicesFloor: the services on their own floor. A FloorContext that offers one Services, polls
// it at the start of each frame and hands the workers' log lines to the log (as the runtime's
// frame begins), and shuts it down when it ends (as the Engine does at exit).
#pragma once

#include "engine/services/Services.h"
#include "support/FloorContext.h"

namespace servicestest {

class ServicesFloor : public test::FloorContext {
public:
    explicit ServicesFloor(engine::EngineConfig config = {}) : FloorContext(std::move(config)) {
        provide(services_);
    }
    ~ServicesFloor() override {
        services_.shutdown();
        endScene();
    }
    ServicesFloor(const ServicesFloor&) = delete;
    ServicesFloor& operator=(const ServicesFloor&) = delete;

    engine::Services& services() { return services_; }

    void frame(double dt) {
        services_.poll();
        log().drainQueued();
        FloorContext::frame(dt);
    }

private:
    engine::Services services_{*this};
};

}  // namespace servicestest
