/*
 * Checks which box a ray hits, how far away and at what point, using real colliders in a running
 * scene. Tests place boxes through the fixture's helper, then cast and compare the name of the
 * object hit, with "none" standing for a miss. Only the test about disabled and inactive objects
 * runs frames; the others cast straight after creating their boxes, with no snapshot taken yet.
 */
#include "physics/PhysicsRun.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// The defaults give a unit cube at the origin, so a test names only what differs. Designated
// initialisers must follow the order of these fields.
struct BoxSpec {
    glm::vec3 position{0};
    glm::vec3 euler{0};
    glm::vec3 scale{1};
    glm::vec3 size{1};
    glm::vec3 center{0};
};

struct Raycasts : ::testing::Test {
    test::PhysicsRun e;

    // Position, angles and scale are local, so they combine with the parent's when one is given.
    // The returned collider lets a test switch it off later.
    BoxCollider& box(const std::string& name, const BoxSpec& s, Transform* parent = nullptr) {
        auto& go = e.scene().createObject(name, parent);
        go.transform().setLocalPosition(s.position);
        go.transform().setLocalEulerAngles(s.euler);
        go.transform().setLocalScale(s.scale);
        auto& c = go.addComponent<BoxCollider>();
        c.size = s.size;
        c.center = s.center;
        return c;
    }
    std::optional<RaycastHit> cast(glm::vec3 origin, glm::vec3 dir = {0, 0, 1}, float max = INFINITY) {
        return e.physics().raycast(origin, dir, max);
    }
    // The name of what the ray hits and where, or "none".
    std::string hitName(glm::vec3 origin, glm::vec3 dir = {0, 0, 1}, float max = INFINITY) {
        auto hit = cast(origin, dir, max);
        return hit ? hit->gameObject->name() : "none";
    }
};

// About 0.7071: how far a unit box turned 45 degrees about Y reaches along X and Z from its
// centre.
const float kHalfDiagonal = std::sqrt(2.0f) / 2;

}  // namespace

TEST_F(Raycasts, HitsFollowTheFullTransform) {
    box("Turned", {.position = {0, 0, 10}, .euler = {0, 45, 0}});
    box("Stretched", {.position = {0, 0, 20}, .scale = {4, 1, 1}});
    box("Offset", {.position = {0, 0, 30}, .size = {1, 1, 2}, .center = {0, 0, 1}});
    // A child turned a quarter about Y under a parent stretched along X: its long local Z
    // side lies along world X and is stretched to 6.
    auto& parent = e.scene().createObject("Parent");
    parent.transform().setPosition({0, 0, 40});
    parent.transform().setLocalScale({3, 1, 1});
    box("Child", {.euler = {0, 90, 0}, .size = {1, 1, 2}}, &parent.transform());

    struct Case {
        const char* what;
        glm::vec3 origin, dir;
        const char* name;
        float distance;
    };
    // The boxes stand in a row along Z, so a ray that misses one goes on to the next. At x = 0.6
    // the turned box's surface is 0.7071 - 0.6 = 0.1071 before its centre, giving 9.8929.
    // Stretched reaches x = 2 and Child x = 3, which the pairs 1.9 / 2.1 and 2.9 / 3.1 straddle.
    // The slanted ray drops 5 to the top at y = 0.5 while moving 5 along Z, to z = 31, inside
    // Offset's span of 30 to 32.
    const Case cases[] = {
        {"turned box, on its edge", {0, 0, 0}, {0, 0, 1}, "Turned", 10 - kHalfDiagonal},
        {"turned box, beside the unturned outline", {0.6f, 0, 0}, {0, 0, 1}, "Turned", 10 - (kHalfDiagonal - 0.6f)},
        {"stretched box, beyond its unscaled size", {1.9f, 0, 15}, {0, 0, 1}, "Stretched", 4.5f},
        {"stretched box, beyond its scaled size: on to the child", {2.1f, 0, 15}, {0, 0, 1}, "Child", 24.5f},
        {"box with a centre", {0, 0, 25}, {0, 0, 1}, "Offset", 5},
        {"child of a scaled parent, near its end", {2.9f, 0, 35}, {0, 0, 1}, "Child", 4.5f},
        {"child of a scaled parent, past its end", {3.1f, 0, 35}, {0, 0, 1}, "none", 0},
        {"child of a scaled parent, along X", {-10, 0, 40}, {1, 0, 0}, "Child", 7},
        {"unnormalised direction: world distance", {0, 0, 15}, {0, 0, 8}, "Stretched", 4.5f},
        {"going away", {0, 0, 15}, {0, 0, -1}, "Turned", 5 - kHalfDiagonal},
        {"slanted, into the top face", {0, 5.5f, 26}, {0, -1, 1}, "Offset", std::sqrt(2.0f) * 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = cast(c.origin, c.dir);
        // A wrong name ends the whole test, so later rows are not tried; the trace tells which row
        // failed.
        ASSERT_EQ(hit ? hit->gameObject->name() : "none", c.name);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        // The table's distances are in world units, so the direction is normalised first: {0, 0,
        // 8} over 4.5 moves 4.5, not 36.
        glm::vec3 expected = c.origin + glm::normalize(c.dir) * c.distance;
        EXPECT_NEAR(glm::length(hit->point - expected), 0, 1e-4f);
        EXPECT_EQ(hit->collider->gameObject().name(), c.name);
    }
}

TEST_F(Raycasts, NearestOfSeveralAndNothingBehind) {
    box("Far", {.position = {0, 0, 10}});
    box("Near", {.position = {0, 0, 5}});
    box("Behind", {.position = {0, 0, -5}});
    EXPECT_EQ(hitName({0, 0, 0}), "Near");
    // Starts between the two, past Near's back face at 5.5, so Near is now behind the ray.
    EXPECT_EQ(hitName({0, 0, 7}), "Far");
    // Equal distances: the first in scene order.
    box("Twin", {.position = {0, 0, 5}});
    EXPECT_EQ(hitName({0, 0, 0}), "Near");
}

TEST_F(Raycasts, LengthLimitIsInWorldUnitsFromTheOrigin) {
    box("Target", {.position = {0, 0, 10}, .scale = {2, 2, 2}});  // front face at z = 9
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, 8.99f), "none");
    // The limit is inclusive: a face exactly at 9 is still hit.
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, 9), "Target");
    // Were the limit counted in multiples of the direction, this ray would end at 0.009 and miss.
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 0.001f}, 9), "Target");
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, -1), "none");
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, 0), "none");
    // A nearer box beyond the limit does not hide nor replace anything.
    box("Near", {.position = {0, 0, 3}});
    // Near's front face is at 2.5, just past the limit.
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, 2.4f), "none");
}

TEST_F(Raycasts, ARayStartingInsideABoxPassesThroughIt) {
    box("Around", {.position = {0, 0, 0}, .scale = {5, 5, 5}});
    box("Ahead", {.position = {0, 0, 10}});
    // Around spans -2.5 to 2.5 on each axis; its far side, met from within, does not count as a
    // hit.
    EXPECT_EQ(hitName({0, 0, 0}), "Ahead");
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, -1}), "none");
}

TEST_F(Raycasts, DisabledInactiveAndTemplateCollidersAreNotHit) {
    BoxCollider& off = box("Off", {.position = {0, 0, 5}});
    auto& parent = e.scene().createObject("Parent");
    box("UnderInactive", {.position = {0, 0, 6}}, &parent.transform());
    BoxCollider& inactive = box("Inactive", {.position = {0, 0, 7}});
    auto& tpl = e.scene().createTemplate("Template");
    tpl.addComponent<BoxCollider>().size = glm::vec3(100);
    box("Target", {.position = {0, 0, 10}});

    off.setEnabled(false);
    parent.setActive(false);
    inactive.gameObject().setActive(false);
    // Starting a frame marks the colliders again, so the flag cleared above is taken into account.
    e.frame(1.0 / 60);
    EXPECT_EQ(hitName({0, 0, 0}), "Target");

    parent.setActive(true);  // activation counts at once; the enabled flag from the next frame
    EXPECT_EQ(hitName({0, 0, 0}), "UnderInactive");
    off.setEnabled(true);
    // Off at 5 is nearer than UnderInactive at 6, so this result shows that the new flag is not
    // yet in use.
    EXPECT_EQ(hitName({0, 0, 0}), "UnderInactive");
    e.frame(1.0 / 60);
    EXPECT_EQ(hitName({0, 0, 0}), "Off");
}

TEST_F(Raycasts, BadRaysHitNothing) {
    box("Target", {.position = {0, 0, 10}});
    // A zero direction has no length to normalise by, so it must give a miss rather than a NaN
    // distance.
    EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 0}), "none");
    EXPECT_EQ(hitName({NAN, 0, 0}, {0, 0, 1}), "none");
    EXPECT_FALSE(e.physics().raycast(Ray{{0, 0, 0}, {NAN, 0, 1}}, 100));
    // A box squashed flat has no inside to enter.
    box("Flat", {.position = {0, 0, 5}, .scale = {1, 1, 0}});
    // Flat stands nearer, at 5, but its zero Z scale leaves it no thickness, so the ray carries on
    // to Target.
    EXPECT_EQ(hitName({0, 0, 0}), "Target");
}
