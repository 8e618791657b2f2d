// Transforms against hand-computed values: Y up, forward +Z, Euler Z-X-Y in degrees.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace {

void expectNear(glm::vec3 actual, glm::vec3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

struct Transforms : ::testing::Test {
    engine::Scene scene;
    engine::Transform& make(const char* name, engine::Transform* parent = nullptr) {
        return scene.createObject(name, parent).transform();
    }
};

TEST_F(Transforms, EulerAxesAndOrder) {
    struct Case {
        glm::vec3 euler, forward, up, right;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // yaw right: forward to +X
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},   // pitch down: forward to -Y
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // roll: right to +Y
        // Z, then X, then Y: roll 90, pitch 90, yaw 90.
        {{90, 90, 90}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        auto& t = make("t");
        t.setLocalEulerAngles(c.euler);
        expectNear(t.forward(), c.forward);
        expectNear(t.up(), c.up);
        expectNear(t.right(), c.right);
    }
}

TEST_F(Transforms, EulerRoundTrip) {
    for (glm::vec3 euler : {glm::vec3(120, 120, 0), glm::vec3(30, 300, 10), glm::vec3(350, 45, 200), glm::vec3(38.66f, 270, 0)}) {
        glm::vec3 back = engine::quatToEuler(engine::eulerToQuat(euler));
        glm::quat a = engine::eulerToQuat(euler), b = engine::eulerToQuat(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << euler.x << "," << euler.y << "," << euler.z;
    }
    // Angles written as the light's are read back in [0, 360).
    auto& light = make("light");
    light.setLocalEulerAngles({100, -300, 0});
    expectNear(light.localEulerAngles(), {80, 240, 180}, 1e-3f);  // the same rotation
}

TEST_F(Transforms, ParentedPositionsRotationsAndScale) {
    auto& parent = make("parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    auto& child = make("child", &parent);
    child.setLocalPosition({0, 0, 1});  // 1 unit ahead of the parent, scaled by 2
    expectNear(child.position(), {12, 0, 0});
    expectNear(child.forward(), {1, 0, 0});
    expectNear(child.lossyScale(), {2, 2, 2});
    child.setPosition({10, 4, 0});
    expectNear(child.localPosition(), {0, 2, 0});
    expectNear(child.inverseTransformPoint({12, 0, 0}), {0, -2, 1});
    // Moving the parent moves the child.
    parent.setLocalPosition({0, 0, 0});
    expectNear(child.position(), {0, 4, 0});
}

TEST_F(Transforms, LookAtTranslateRotate) {
    auto& rig = make("rig");
    rig.setPosition({28, 22.4f, 0});
    rig.lookAt(glm::vec3(0));
    expectNear(rig.forward(), glm::normalize(glm::vec3(-28, -22.4f, 0)));
    expectNear(rig.localEulerAngles(), {38.6598f, 270, 0}, 1e-2f);
    // translate is along the transform's own axes by default.
    auto& t = make("t");
    t.setLocalEulerAngles({0, 90, 0});
    t.translate({0, 0, 2});
    expectNear(t.position(), {2, 0, 0});
    t.translate({0, 0, 2}, engine::Space::World);
    expectNear(t.position(), {2, 0, 2});
    t.rotate({0, 90, 0});
    expectNear(t.forward(), {0, 0, -1});
    t.rotate({0, 1, 0}, -180, engine::Space::World);
    expectNear(t.forward(), {0, 0, 1});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPose) {
    auto& a = make("a");
    a.setLocalPosition({5, 0, 0});
    a.setLocalEulerAngles({0, 45, 0});
    auto& b = make("b");
    b.setLocalPosition({1, 2, 3});
    b.setParent(&a);
    expectNear(b.position(), {1, 2, 3});
    b.setParent(nullptr);
    expectNear(b.position(), {1, 2, 3});
    // A cycle is refused.
    a.setParent(&b);
    b.setParent(&a);
    EXPECT_EQ(a.parent(), &b);
    EXPECT_EQ(b.parent(), nullptr);
}

}  // namespace
