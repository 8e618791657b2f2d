// Physics on a floor context, run where the frame loop runs it: colliders marked before the
// frame's scripts, a physics step after each fixed step's FixedUpdates.
#pragma once

#include "engine/physics/Physics.h"
#include "support/FloorContext.h"

namespace test {

class PhysicsRun : public FloorContext {
public:
    explicit PhysicsRun(engine::EngineConfig config = {}) : FloorContext(std::move(config)), physics_(*this) {
        provide(physics_);
        beforeScripts = [this] { physics_.beginFrame(scene()); };
        afterFixedStep = [this](float dt) { physics_.step(scene(), dt); };
    }
    ~PhysicsRun() override { endScene(); }
    engine::Physics& physics() { return physics_; }

private:
    engine::Physics physics_;
};

}  // namespace test
