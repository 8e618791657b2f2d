#include "physics/PhysicsRun.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/TypeRegistry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

// Pushes its body every fixed step, as a script with a continuous force does.
class PhysicsTestPusher : public Behaviour {
    SPOTFAKE_TYPE(PhysicsTestPusher)
public:
    glm::vec3 force{0};
    ForceMode mode = ForceMode::Force;
    void FixedUpdate() override { gameObject().getComponent<Rigidbody>()->addForce(force, mode); }
};
void PhysicsTestPusher::describe(TypeBuilder<PhysicsTestPusher>&) {}
SPOTFAKE_REGISTER(PhysicsTestPusher)

namespace {

struct Body {
    Rigidbody* body;
    PhysicsTestPusher* pusher;
};

Body makeBody(test::PhysicsRun& e, float mass, float drag, bool gravity) {
    auto& go = e.scene().createObject("Body");
    go.transform().setPosition({0, 10, 0});
    auto& rb = go.addComponent<Rigidbody>();
    rb.mass = mass;
    rb.drag = drag;
    rb.useGravity = gravity;
    return {&rb, &go.addComponent<PhysicsTestPusher>()};
}

void runSteps(test::PhysicsRun& e, int steps) {
    for (int i = 0; i < steps; ++i) e.frame(Time::kFixedDeltaTime);
}

}  // namespace

// A constant push a with drag k over steps of h: v(n+1) = (v(n) + a h) / (1 + k h), so
// with r = 1 / (1 + k h) the speed tends to a / k: v(n) = (a / k) (1 - r^n), and the
// distance is h * sum of v(1..n) = h (a / k) (n - r (1 - r^n) / (1 - r)).
TEST(Rigidbody, ContinuousForceWithDragMatchesTheClosedForm) {
    test::PhysicsRun e;
    Body b = makeBody(e, 2, 0.5f, false);
    b.pusher->force = {4, 0, 0};  // a = 2
    const int n = 50;
    runSteps(e, n);

    const double h = 0.02, a = 2, k = 0.5, r = 1 / (1 + k * h);
    double v = a / k * (1 - std::pow(r, n));
    double x = h * a / k * (n - r * (1 - std::pow(r, n)) / (1 - r));
    EXPECT_NEAR(b.body->velocity.x, v, 1e-4);  // about 1.9 after 1 s, short of 4
    EXPECT_NEAR(b.body->transform().position().x, x, 1e-4);
    EXPECT_NEAR(b.body->transform().position().y, 10, 1e-6);
}

TEST(Rigidbody, ForcesLastOneStepAndGravityPulls) {
    test::PhysicsRun e;
    Body b = makeBody(e, 1, 0, true);
    b.pusher->force = {0, 0, 0};
    runSteps(e, 1);
    // One step of gravity: v = -9.81 h, moved by v h.
    EXPECT_NEAR(b.body->velocity.y, -9.81f * 0.02f, 1e-5);
    EXPECT_NEAR(b.body->transform().position().y, 10 - 9.81f * 0.02f * 0.02f, 1e-5);

    // A force added outside FixedUpdate acts on the next step only.
    b.body->useGravity = false;
    b.body->velocity = glm::vec3(0);
    b.body->addForce({0, 0, 10});
    runSteps(e, 1);
    EXPECT_NEAR(b.body->velocity.z, 10 * 0.02f, 1e-5);
    runSteps(e, 1);
    EXPECT_NEAR(b.body->velocity.z, 10 * 0.02f, 1e-5);
}

TEST(Rigidbody, ForceModes) {
    struct Case {
        ForceMode mode;
        float velocityAfterOneStep;  // push of 6 on a mass of 3, step 0.02, no drag
    };
    for (const Case& c : {Case{ForceMode::Force, 6.0f / 3 * 0.02f}, Case{ForceMode::Acceleration, 6 * 0.02f},
                          Case{ForceMode::Impulse, 6.0f / 3}, Case{ForceMode::VelocityChange, 6}}) {
        test::PhysicsRun e;
        Body b = makeBody(e, 3, 0, false);
        b.pusher->force = {6, 0, 0};
        b.pusher->mode = c.mode;
        runSteps(e, 1);
        EXPECT_NEAR(b.body->velocity.x, c.velocityAfterOneStep, 1e-5) << static_cast<int>(c.mode);
    }
}

TEST(Rigidbody, KinematicAndInactiveBodiesStayPut) {
    test::PhysicsRun e;
    Body kinematic = makeBody(e, 1, 0, true);
    kinematic.body->isKinematic = true;
    kinematic.pusher->force = {1, 0, 0};
    Body inactive = makeBody(e, 1, 0, true);
    inactive.body->gameObject().setActive(false);
    runSteps(e, 10);
    EXPECT_EQ(kinematic.body->transform().position(), glm::vec3(0, 10, 0));
    EXPECT_EQ(inactive.body->transform().position(), glm::vec3(0, 10, 0));
    // The kinematic body's forces were dropped, not saved up.
    kinematic.body->isKinematic = false;
    kinematic.body->useGravity = false;
    kinematic.pusher->force = {0, 0, 0};
    runSteps(e, 1);
    EXPECT_EQ(kinematic.body->velocity, glm::vec3(0));
}

TEST(Rigidbody, ZeroMassAndNegativeDragStayFinite) {
    test::PhysicsRun e;
    Body b = makeBody(e, 0, -50, false);
    b.pusher->force = {1, 0, 0};
    runSteps(e, 3);
    EXPECT_TRUE(std::isfinite(b.body->velocity.x));
    EXPECT_TRUE(std::isfinite(b.body->transform().position().x));
}
