/*
 * Checks an orthographic camera's screen and world mapping against hand-computed numbers, then how
 * a scene's cameras are looked up. The mapping tests share a fixture that rebuilds two half-screen
 * cameras for each test, one rotated and one not, so a swapped axis or a forgotten viewport offset
 * shows up in at least one of them. The lookup tests build scenes of their own, where creation
 * order matters because it decides between otherwise equal cameras.
 */
#include "support/FloorContext.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The tolerance is absolute and applies to each axis. A failure is reported at these lines, not at
// the caller's, so looping callers need a trace or a telling value to show which case broke.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Two cameras splitting a 1920x1080 screen. Euler (0, 90, 90) turns the camera so that its
// right is +Y, its up is +Z and its forward is +X.
struct SplitScreen : ::testing::Test {
    test::FloorContext e;
    // Borrowed pointers to components that live in the scene. The second object is created after
    // the first pointer is stored, so components must keep their address as the scene grows.
    Camera* right = nullptr;
    Camera* left = nullptr;

    void SetUp() override {
        auto& r = e.scene().createObject("Right");
        r.transform().setPosition({1, 2, 3});
        r.transform().setEulerAngles({0, 90, 90});
        right = &r.addComponent<Camera>();
        right->orthographicSize = 2;
        // Fractions of the screen as x, y, width, height: on 1920x1080 this starts at pixel 960
        // and is 960 wide.
        right->rect = {0.5f, 0, 0.5f, 1};

        // Unrotated and offset: right +X, up +Y, forward +Z.
        auto& l = e.scene().createObject("Left");
        l.transform().setPosition({0, 0, -10});
        left = &l.addComponent<Camera>();
        left->orthographicSize = 3;
        left->rect = {0, 0, 0.5f, 1};
        // Differs from the right camera, which keeps its default near distance of 0.3, so the
        // expected ray origins cover both a set and a default near plane.
        left->nearClipPlane = 1;
    }
};

}  // namespace

TEST_F(SplitScreen, ViewportInPixelsAndAspect) {
    EXPECT_EQ(right->pixelRect(), glm::vec4(960, 0, 960, 1080));
    EXPECT_FLOAT_EQ(right->aspect(), 960.0f / 1080.0f);
    // The left edge belongs to the viewport and the right edge does not: x = 960 is inside, x =
    // 1920 is outside.
    EXPECT_TRUE(right->viewportContains({960, 0}));
    EXPECT_FALSE(right->viewportContains({959.5f, 500}));
    EXPECT_FALSE(right->viewportContains({1920, 500}));
    EXPECT_TRUE(left->viewportContains({0, 1079}));
}

TEST_F(SplitScreen, RaysThroughScreenPointsMatchHandComputedRays) {
    const float a = 960.0f / 1080.0f;  // both halves have this aspect
    struct Case {
        const char* what;
        // A pointer to member, because the table names a camera of the fixture and the loop
        // resolves it on the running test.
        Camera* SplitScreen::*camera;
        glm::vec2 screen;
        glm::vec3 origin;
        glm::vec3 direction;
    };
    // Origins follow from ndc = 2 * (pixel - viewport start) / viewport size - 1, scaled by the
    // half extents. For the left camera's pixel (240, 270) both ndc values are -0.5, and half
    // extents of 3a by 3 give (-1.5a, -1.5).
    const Case cases[] = {
        // Right camera: near plane at x = 1.3; screen x runs along +Y, screen y along +Z.
        {"right half, centre", &SplitScreen::right, {1440, 540}, {1.3f, 2, 3}, {1, 0, 0}},
        {"right half, bottom-left corner", &SplitScreen::right, {960, 0}, {1.3f, 2 - 2 * a, 1}, {1, 0, 0}},
        {"right half, top-right corner", &SplitScreen::right, {1920, 1080}, {1.3f, 2 + 2 * a, 5}, {1, 0, 0}},
        // In the left half, outside this camera's viewport: extrapolated (ndc x = -2).
        {"right camera, point in the left half", &SplitScreen::right, {480, 1080}, {1.3f, 2 - 4 * a, 5}, {1, 0, 0}},
        // Left camera: near plane at z = -9.
        {"left half, centre", &SplitScreen::left, {480, 540}, {0, 0, -9}, {0, 0, 1}},
        {"left half, a quarter in", &SplitScreen::left, {240, 270}, {-1.5f * a, -1.5f, -9}, {0, 0, 1}},
        {"left camera, point beyond the top", &SplitScreen::left, {960, 2160}, {3 * a, 9, -9}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ray ray = (this->*c.camera)->screenPointToRay(c.screen);
        expectNear(ray.origin, c.origin);
        expectNear(ray.direction, c.direction);
    }
}

TEST_F(SplitScreen, ScreenAndWorldPointsRoundTrip) {
    for (Camera* cam : {right, left}) {
        for (glm::vec3 p : {glm::vec3(1000, 20, 5), glm::vec3(1900, 1070, 0.3f), glm::vec3(-300, 2500, 40)}) {
            glm::vec3 world = cam->screenToWorldPoint(p);
            // Looser than the default because the results are in pixels: floats near 2500 are
            // about 0.00024 apart, already coarser than 1e-4.
            expectNear(cam->worldToScreenPoint(world), p, 2e-3f);
        }
    }
    // z is the distance along the camera's forward.
    expectNear(right->screenToWorldPoint({1440, 540, 7}), {8, 2, 3});
    // One aspect along +Y is half of the half width 2a, so x = 960 + 0.75 * 960 = 1680; one unit
    // up of two gives y = 0.75 * 1080 = 810.
    expectNear(right->worldToScreenPoint({5, 2 + 960.0f / 1080.0f, 4}), {1680, 810, 4});
}

TEST_F(SplitScreen, ScreenSizeChangesMoveTheRays) {
    // The right half becomes 500x500 with aspect 1. The half height stays 2 and the half width
    // shrinks to 2, so the corner lies at y = 4, z = 5.
    e.setScreenSize(1000, 500);
    expectNear(right->screenPointToRay({750, 250}).origin, {1.3f, 2, 3});
    expectNear(right->screenPointToRay({1000, 500}).origin, {1.3f, 4, 5});
}

TEST_F(SplitScreen, MatricesMapTheViewVolumeToGlClipSpace) {
    glm::mat4 pv = left->projectionMatrix() * left->viewMatrix();
    const float a = 960.0f / 1080.0f;
    // Near plane centre, far plane top-right corner, a point on the viewport's left edge.
    struct Case {
        glm::vec3 world;
        glm::vec3 ndc;
    };
    // Depth runs from 1 to the default far distance of 1000, mapped linearly to -1..1. World z =
    // 490.5 is depth 500.5, the midpoint, hence ndc 0.
    for (const Case& c : {Case{{0, 0, -9}, {0, 0, -1}}, Case{{3 * a, 3, 990}, {1, 1, 1}},
                          Case{{-3 * a, 1.5f, 490.5f}, {-1, 0.5f, 0}}}) {
        glm::vec4 clip = pv * glm::vec4(c.world, 1);
        expectNear(glm::vec3(clip) / clip.w, c.ndc);
    }
    // The rotated camera: its forward (+X) is depth, its right (+Y) is screen x.
    glm::mat4 pvr = right->projectionMatrix() * right->viewMatrix();
    glm::vec4 clip = pvr * glm::vec4(1 + 0.3f, 2 + 2 * a, 3 - 2, 1);
    expectNear(glm::vec3(clip), {1, -1, -1});
}

// The tagged cameras that must be passed over are created before the eligible ones, so a lookup
// that ignored the enabled flag or a parent's active state would return the wrong one.
TEST(CameraLookup, MainIsTheFirstEnabledCameraOnAnActiveTaggedObject) {
    test::FloorContext e;
    auto& s = e.scene();
    EXPECT_EQ(Camera::main(s), nullptr);

    auto& untagged = s.createObject("Untagged");
    untagged.addComponent<Camera>();
    auto& disabled = s.createObject("Disabled");
    disabled.setTag("MainCamera");
    disabled.addComponent<Camera>().setEnabled(false);
    auto& parent = s.createObject("Parent");
    parent.setActive(false);
    auto& hidden = s.createObject("Hidden", &parent.transform());
    hidden.setTag("MainCamera");
    hidden.addComponent<Camera>();
    auto& tagged = s.createObject("Tagged");
    tagged.setTag("MainCamera");
    Camera& first = tagged.addComponent<Camera>();
    auto& later = s.createObject("Later");
    later.setTag("MainCamera");
    Camera& second = later.addComponent<Camera>();

    EXPECT_EQ(Camera::main(s), &first);
    // Activating the parent alone makes the hidden camera eligible, and it wins over the tagged
    // one by being created earlier.
    parent.setActive(true);
    EXPECT_EQ(Camera::main(s), hidden.getComponent<Camera>().get());
    parent.setActive(false);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(s), &second);
}

TEST(CameraLookup, AllByDepthSortsStablyAndSkipsDisabledAndInactive) {
    test::FloorContext e;
    auto& s = e.scene();
    auto make = [&](const char* name, float depth) -> Camera& {
        Camera& c = s.createObject(name).addComponent<Camera>();
        c.depth = depth;
        return c;
    };
    Camera& a = make("A", 1);
    Camera& b = make("B", -1);
    Camera& c = make("C", 1);
    Camera& d = make("D", 0);
    make("Off", -5).setEnabled(false);
    make("Inactive", -5).gameObject().setActive(false);
    // A and C tie at depth 1 and keep creation order. The two skipped cameras have depth -5, so
    // either would lead the list if it were let in.
    EXPECT_EQ(Camera::allByDepth(s), (std::vector<Camera*>{&b, &d, &a, &c}));
}
