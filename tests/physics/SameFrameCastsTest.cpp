// Every ray cast within one frame sees the colliders as they stood when the frame's
// scripts began, whatever order the scripts run in.
#include "physics/PhysicsRun.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>

using namespace engine;

// Casts a ray down +Z each frame and notes what it hit; may switch off what it hit, as a
// picker does with a found object.
class PhysicsTestPicker : public Behaviour {
    SPOTFAKE_TYPE(PhysicsTestPicker)
public:
    bool disableWhatItHits = false;
    std::vector<std::string> seen;
    void Update() override {
        auto hit = engine().subsystem<Physics>().raycast({0, 0, 0}, {0, 0, 1}, 100);
        seen.push_back(hit ? hit->gameObject->name() : "none");
        if (hit && disableWhatItHits) hit->collider->setEnabled(false);
    }
};
void PhysicsTestPicker::describe(TypeBuilder<PhysicsTestPicker>&) {}
SPOTFAKE_REGISTER(PhysicsTestPicker)

namespace {

BoxCollider& boxAt(test::PhysicsRun& e, const char* name, float z) {
    auto& go = e.scene().createObject(name);
    go.transform().setPosition({0, 0, z});
    return go.addComponent<BoxCollider>();
}

std::optional<std::string> hitName(test::PhysicsRun& e) {
    auto hit = e.physics().raycast({0, 0, 0}, {0, 0, 1}, 100);
    if (!hit) return std::nullopt;
    return hit->gameObject->name();
}

}  // namespace

class SameFrameCasts : public ::testing::TestWithParam<bool> {};

TEST_P(SameFrameCasts, BothScriptsSeeTheSameHitWhicheverRunsFirst) {
    const bool disablerFirst = GetParam();
    test::PhysicsRun e;
    boxAt(e, "Front", 5);
    boxAt(e, "Back", 10);
    auto& a = e.scene().createObject("A").addComponent<PhysicsTestPicker>();
    auto& b = e.scene().createObject("B").addComponent<PhysicsTestPicker>();
    PhysicsTestPicker& disabler = disablerFirst ? a : b;
    PhysicsTestPicker& watcher = disablerFirst ? b : a;
    disabler.disableWhatItHits = true;

    for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
    const std::vector<std::string> expected{"Front", "Back", "none"};
    EXPECT_EQ(disabler.seen, expected);
    EXPECT_EQ(watcher.seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, SameFrameCasts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "DisablerFirst" : "DisablerSecond"; });

TEST(SameFrameCastsSnapshot, ReEnablingWaitsForTheNextFrameToo) {
    test::PhysicsRun e;
    BoxCollider& front = boxAt(e, "Front", 5);
    front.setEnabled(false);
    e.frame(1.0 / 60);
    front.setEnabled(true);
    EXPECT_EQ(hitName(e), std::nullopt);
    e.frame(1.0 / 60);
    EXPECT_EQ(hitName(e), "Front");
}

TEST(SameFrameCastsSnapshot, CollidersMadeSinceTheSnapshotUseTheirOwnFlag) {
    test::PhysicsRun e;
    BoxCollider& front = boxAt(e, "Front", 5);
    e.frame(1.0 / 60);

    // Made this frame: hit at once; switched off this frame: missed at once.
    BoxCollider& made = boxAt(e, "New", 3);
    EXPECT_EQ(hitName(e), "New");
    made.setEnabled(false);
    EXPECT_EQ(hitName(e), "Front");

    // A copy of a collider switched off this frame is a new collider, and off; the
    // original still counts as it stood at the frame's start.
    front.setEnabled(false);
    auto& copy = e.scene().instantiate(front.gameObject());
    copy.setName("CopyOfFront");
    copy.transform().setPosition({0, 0, 4});
    EXPECT_EQ(hitName(e), "Front");

    e.frame(1.0 / 60);
    EXPECT_EQ(hitName(e), std::nullopt);
}
