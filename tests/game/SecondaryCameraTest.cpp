// The secondary camera behaviours, each in a one-scene assets folder written from JSON, so
// their scene-set private fields are set the way a scene file sets them.
#include "Other/AspectKeeper.h"
#include "Script/Sdirection.h"
#include "sonota_S/Newspin.h"
#include "sonota_S/Zoom.h"
#include "sonota_S/spin.h"
#include "support/TempDir.h"

#include "engine/runtime/Engine.h"
#include "engine/render/Camera.h"
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// One scene "Test" holding a main camera ("Cam", size 15) and the given objects.
struct OneScene {
    // Declared before the engine so that it is destroyed after it, and the folder outlives the
    // engine that was given its path.
    test::TempDir dir;
    std::unique_ptr<engine::Engine> e;
    double dt;

    // The default frame of 0.1 s makes ten frames one second, so a rate per second can be read
    // straight off a frame count.
    explicit OneScene(std::initializer_list<json> list, int width = 1920, int height = 1080,
                      double frameTime = 0.1)
        : dt(frameTime) {
        json objects = json::array();
        for (const json& o : list) objects.push_back(o);
        std::filesystem::create_directories(dir.path / "Scenes");
        std::ofstream(dir.path / "Scenes" / "scenes.json") << R"({"scenes": ["Test"]})";
        // The camera goes in front of the listed objects, so it comes first in scene order and
        // scripts can name it as "Cam".
        objects.insert(objects.begin(),
                       json{{"name", "Cam"},
                            {"tag", "MainCamera"},
                            {"components", {{{"type", "Camera"}, {"orthographicSize", 15}}}}});
        std::ofstream(dir.path / "Scenes" / "Test.json")
            << json{{"name", "Test"}, {"objects", objects}}.dump();
        engine::EngineConfig c;
        c.assetsDir = dir.path;
        c.screenWidth = width;
        c.screenHeight = height;
        c.deterministic = true;
        e = std::make_unique<engine::Engine>(c);
        // ADD_FAILURE is used because the ASSERT macros return from the function and cannot be
        // used in a constructor. The test therefore goes on after a failed load, with the log
        // lines as its failures.
        if (!e->loadSceneNow("Test"))
            for (auto& l : e->log().history()) ADD_FAILURE() << l.text;
    }
    void frame() {
        e->frame(dt);
        e->input().beginFrame();
    }
    engine::Camera& cam() { return *e->scene().find("Cam")->getComponent<engine::Camera>(); }
    engine::Transform& object(const char* name) { return e->scene().find(name)->transform(); }
    template <class C>
    C& script(const char* name) {
        return *e->scene().find(name)->getComponent<C>();
    }
    // Holds `keys` for one frame (pressed at its start, released before the next).
    void frameWith(std::initializer_list<engine::Key> keys) {
        for (auto k : keys) e->input().setKey(k, true);
        frame();
        // frame() has already opened the next input frame by now, so a script sees the key go up
        // one frame after it went down. Code that acts on a release needs one more frame().
        for (auto k : keys) e->input().setKey(k, false);
    }
    std::vector<std::string> debugLines() {
        std::vector<std::string> out;
        for (auto& l : e->log().history())
            if (l.kind == engine::LogKind::Log) out.push_back(l.text);
        // Holds plain log lines only; errors are left out, so tests that care about them read the
        // history themselves.
        return out;
    }
};

template <class C>
json stateOf(const C& c, const char* field) {
    return engine::TypeRegistry::instance().find(C::staticTypeName())->field(field)->write(c);
}

void expectNear(const glm::vec3& got, const glm::vec3& want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// Whether the transform's forward points from its position at `target`.
void expectFacing(const engine::Transform& t, const glm::vec3& target) {
    // Compares directions, not distances. The target must not be the transform's own position,
    // since a vector of length zero has no direction to normalise.
    expectNear(t.forward(), glm::normalize(target - t.position()));
}

}  // namespace

TEST(AspectKeeper, FitsTheViewportWithBarsOnTheLongerSides) {
    struct Case {
        const char* what;
        int width, height;
        glm::vec4 rect;
    };
    const float wide = (16.0f / 9) / (2340.0f / 1080);  // 0.8205: bars left and right
    // A rect is x, y, width and height as fractions of the screen, centred on the axis with the
    // bars. For 4:3 the height is 1.3333 / 1.7778 = 0.75, which leaves 0.125 below and above. For
    // portrait it is 0.5625 / 1.7778 = 81/256, about 0.316, starting at y = 0.342.
    const Case cases[] = {
        {"exactly 16:9: the second branch, the whole screen", 1920, 1080, {0, 0, 1, 1}},
        {"wider (19.5:9)", 2340, 1080, {0.5f - wide / 2, 0, wide, 1}},
        {"narrower (4:3)", 1440, 1080, {0, 0.125f, 1, 0.75f}},
        {"portrait", 1080, 1920, {0, 0.5f - 0.5f / (256.0f / 81), 1, 81.0f / 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneScene s(
            {{{"name", "Keeper"},
              {"components", {{{"type", "AspectKeeper"}, {"aspectVec", {16, 9}}, {"targetCamera", "Cam"}}}}}},
            c.width, c.height);
        s.cam().rect = {0.3f, 0.3f, 0.1f, 0.1f};  // replaced, whatever it was
        s.frame();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.cam().rect[i], c.rect[i], 1e-5f) << i;
    }
}

// No ratio at all (left out of the file): one line naming the field, the viewport untouched.
TEST(AspectKeeper, WithNoRatioItSaysSoOnceAndLeavesTheViewport) {
    OneScene s({{{"name", "Keeper"}, {"components", {{{"type", "AspectKeeper"}, {"targetCamera", "Cam"}}}}}});
    s.cam().rect = {0, 0, 1, 1};
    // A hundred frames show that the message is not repeated: a line per frame would make the
    // count below 100 and not 1.
    for (int i = 0; i < 100; ++i) s.frame();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.cam().rect[i], (glm::vec4{0, 0, 1, 1})[i]) << i;
    int errors = 0;
    for (auto& l : s.e->log().history())
        if (l.kind == engine::LogKind::Error) {
            ++errors;
            EXPECT_NE(l.text.find("AspectKeeper on \"Keeper\": aspectVec is not set"), std::string::npos) << l.text;
        }
    EXPECT_EQ(errors, 1);
}

TEST(AspectKeeper, ARatioWithoutAPositiveWidthAndHeightIsRefusedAtLoad) {
    // The three ratios cover a height of zero, a width of zero and a negative width.
    for (json ratio : {json{16, 0}, json{0, 9}, json{-16, 9}}) {
        SCOPED_TRACE(ratio.dump());
        // The folder and engine are set up by hand because OneScene reports a failed load as a
        // test failure, and here the load has to fail.
        test::TempDir dir;
        std::filesystem::create_directories(dir.path / "Scenes");
        std::ofstream(dir.path / "Scenes" / "scenes.json") << R"({"scenes": ["Test"]})";
        std::ofstream(dir.path / "Scenes" / "Test.json")
            << json{{"name", "Test"},
                    {"objects",
                     {{{"name", "Keeper"},
                       {"components", {{{"type", "AspectKeeper"}, {"aspectVec", ratio}}}}}}}}
                   .dump();
        engine::EngineConfig c;
        c.assetsDir = dir.path;
        engine::Engine e(c);
        EXPECT_FALSE(e.loadSceneNow("Test"));
        // Must be an ASSERT: the next check calls front(), which is undefined on an empty history.
        ASSERT_FALSE(e.log().history().empty());
        EXPECT_NE(e.log().history().front().text.find("aspectVec"), std::string::npos)
            << e.log().history().front().text;
    }
}

TEST(Zoom, PinchWithExactlyTwoTouchesAndTheWheelInTheSameFrameWithinFiveToTwentyFive) {
    using Fingers = std::vector<std::pair<int, glm::vec2>>;
    struct Case {
        const char* what;
        float startSize;
        Fingers before, after;  // touches of the frame before and of the measured frame
        float wheel;
        float size;
        const char* line;  // the pinch's debug line, or nullptr
    };
    const Fingers none;
    // The expected size is start - 0.0001 * change in finger distance - wheel, held within 5 to
    // 25. Closing from 100 px to 49.5 px is a change of -50.5, so 15 becomes 15.00505. In the last
    // case the spread takes off 20 and the wheel adds 100, which ends at the upper bound.
    const Case cases[] = {
        {"wheel alone", 15, none, none, 1, 14, nullptr},
        {"wheel back", 15, none, none, -2.5f, 17.5f, nullptr},
        {"spread 200 px and wheel",
         15,
         {{0, {100, 500}}, {1, {200, 500}}},
         {{0, {0, 500}}, {1, {300, 500}}},
         0.5f,
         15 - 0.02f - 0.5f,
         "200"},
        {"close 50.5 px",
         15,
         {{0, {100, 500}}, {1, {200, 500}}},
         {{0, {125.25f, 500}}, {1, {174.75f, 500}}},
         0,
         15 + 0.00505f,
         "-50.5"},
        {"one touch moving: wheel only", 15, {{0, {100, 500}}}, {{0, {900, 500}}}, 1, 14, nullptr},
        {"three touches spreading: wheel only",
         15,
         {{0, {100, 500}}, {1, {200, 500}}, {2, {300, 500}}},
         {{0, {0, 500}}, {1, {200, 500}}, {2, {600, 500}}},
         -1,
         16,
         nullptr},
        {"clamped at 5", 6, none, none, 3, 5, nullptr},
        {"clamped at 25", 24, none, none, -3, 25, nullptr},
        {"a huge spread clamps too",
         15,
         {{0, {0, 0}}, {1, {1, 0}}},
         {{0, {0, 0}}, {1, {200001, 0}}},
         -100,
         25,
         "200000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneScene s({{{"name", "Zoomer"}, {"components", {{{"type", "Zoom"}, {"T_camera", "Cam"}}}}}});
        s.cam().orthographicSize = c.startSize;
        // Gives the first frame its finger distance, so the measured frame has something to
        // compare with.
        if (!c.before.empty()) s.e->input().setTouches(c.before);
        s.frame();
        // Lines logged by the first frame are counted here and cut off below, so that only what
        // the measured frame wrote is compared.
        const auto linesBefore = s.debugLines().size();
        EXPECT_FLOAT_EQ(s.cam().orthographicSize, c.startSize);  // still fingers: no change
        // Set even when the list is empty, so fingers from the first frame cannot stay down.
        s.e->input().setTouches(c.after);
        s.e->input().addScroll(c.wheel);
        s.frame();
        EXPECT_NEAR(s.cam().orthographicSize, c.size, 1e-5f);
        auto lines = s.debugLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(linesBefore));
        if (c.line)
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST(Newspin, ModesChangeOnTheirKeysAndActFromTheNextFrame) {
    // dt 0.1: a full axis moves 0.5 units, zooms 0.5 size units, turns 5 degrees a frame.
    OneScene s({{{"name", "Centre"}, {"position", {10, 0, 0}}},
                {{"name", "Rig"},
                 {"components",
                  {{{"type", "Newspin"},
                    {"centerPoint", "Centre"},
                    {"initialPosition", {1, 2, 3}},
                    {"height", 0.4}}}}}});
    auto& rig = s.object("Rig");
    auto& ns = s.script<Newspin>("Rig");
    using K = engine::Key;

    s.frame();  // first frame: at the initial position, then on the orbit (no look-at)
    // The x of 15 is the centre's 10 plus a radius of 5, which the JSON leaves at its default. The
    // z is 0 and not 3 because the orbit replaces the initial position within the same frame.
    expectNear(rig.position(), {15, 2, 0});
    EXPECT_EQ(stateOf(ns, "currentMode"), "Move");

    struct Step {
        const char* what;
        std::initializer_list<K> keys;
        glm::vec3 moved;   // position change this frame
        float size;        // the main camera's size after it
        float yaw;         // degrees about up, after it
        const char* mode;  // after it
    };
    // The steps run on one rig, and each starts from the mode, size and yaw the one before it
    // left, so they cannot be reordered or dropped singly. The first zoom gives 4.5 and not 14.5:
    // the script counts down from a size of 5 of its own and does not start from the camera's 15.
    // The last step moves along a right vector turned by 10 degrees, about (0.492, 0, -0.087).
    const Step steps[] = {
        {"Move: D slides right", {K::D}, {0.5f, 0, 0}, 15, 0, "Move"},
        {"Move: X is ignored", {K::X, K::D}, {0.5f, 0, 0}, 15, 0, "Move"},
        {"Move: Z still moves this frame, then Zoom", {K::Z, K::D}, {0.5f, 0, 0}, 15, 0, "Zoom"},
        {"Zoom: W shrinks the size; D, Z and R do nothing", {K::W, K::D, K::R}, {0, 0, 0}, 4.5f, 0, "Zoom"},
        {"Zoom: X zooms this frame, then Move", {K::W, K::X}, {0, 0, 0}, 4, 0, "Move"},
        {"Move: Z and R in one frame: Z wins, then Zoom", {K::Z, K::R}, {0, 0, 0}, 4, 0, "Zoom"},
        {"Zoom: X, then Move", {K::X}, {0, 0, 0}, 4, 0, "Move"},
        {"Move: R, then Rotate", {K::R}, {0, 0, 0}, 4, 0, "Rotate"},
        {"Rotate: L turns; D, Z and R do nothing", {K::L, K::D, K::Z, K::R}, {0, 0, 0}, 4, 5, "Rotate"},
        {"Rotate: X turns this frame, then Move", {K::L, K::X}, {0, 0, 0}, 4, 10, "Move"},
        {"Move: L does nothing; D slides along the turned right",
         {K::L, K::D},
         0.5f * glm::vec3(std::cos(glm::radians(10.0f)), 0, -std::sin(glm::radians(10.0f))),
         4,
         10,
         "Move"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const glm::vec3 before = rig.position();
        // Mode keys must be down for one frame only, or a key held into the next step would switch
        // the mode again.
        s.frameWith(step.keys);
        expectNear(rig.position() - before, step.moved);
        EXPECT_NEAR(s.cam().orthographicSize, step.size, 1e-4f);
        // The angle of the whole rotation equals the yaw only while the rig turns about the up
        // axis alone. It carries no sign, so it shows the amount of turn and not its direction.
        EXPECT_NEAR(glm::degrees(glm::angle(rig.rotation())), step.yaw, 1e-3f);
        EXPECT_EQ(stateOf(ns, "currentMode"), step.mode);
    }
}

TEST(Newspin, ZoomModeKeepsTheSizeWithinItsBounds) {
    OneScene s({{{"name", "Centre"}},
                {{"name", "Rig"}, {"components", {{{"type", "Newspin"}, {"centerPoint", "Centre"}}}}}});
    // The mode changes at the end of this frame, so zooming starts with the next one.
    s.frameWith({engine::Key::Z});
    s.e->input().setKey(engine::Key::S, true);  // "Vertical" -1: the size grows
    // Thirty frames at 0.5 are 15 units, more than the whole range from 1 to 10, so each bound is
    // reached from anywhere inside it.
    for (int i = 0; i < 30; ++i) s.frame();
    EXPECT_FLOAT_EQ(s.cam().orthographicSize, 10);
    // S has to be up before W goes down, since both feed the same axis in opposite directions.
    s.e->input().setKey(engine::Key::S, false);
    s.e->input().setKey(engine::Key::W, true);
    for (int i = 0; i < 30; ++i) s.frame();
    EXPECT_FLOAT_EQ(s.cam().orthographicSize, 1);
}

TEST(SpinCamera, OrbitsAtSixDegreesAndZoomsAtTwoUnitsASecondFacingTheCentre) {
    OneScene s({{{"name", "Centre"}, {"position", {0, 1, 0}}},
                {{"name", "Rig"},
                 {"components",
                  {{{"type", "spin"},
                    {"centerPoint", "Centre"},
                    {"initialPosition", {0, 0, -30}},
                    {"radius", 10},
                    {"height", 0.5}}}}}});
    auto& rig = s.object("Rig");
    auto& sp = s.script<spin>("Rig");
    const glm::vec3 centre{0, 1, 0};
    // The height scales with the radius, so zooming moves the rig along a slope towards the
    // centre. At 0 degrees and radius 10 the point is (10, 1 + 5, 0); at radius 8 the rise is 4.
    auto onOrbit = [&](float degrees, float radius) {
        const float t = glm::radians(degrees);
        return centre + glm::vec3(std::cos(t) * radius, 0.5f * radius, std::sin(t) * radius);
    };

    s.frame();  // step 5 already puts it on the orbit, unturned
    expectNear(rig.position(), onOrbit(0, 10));
    EXPECT_NEAR(glm::angle(rig.rotation()), 0, 1e-5f);

    s.e->input().setKey(engine::Key::D, true);
    for (int i = 0; i < 10; ++i) s.frame();  // one second
    s.e->input().setKey(engine::Key::D, false);
    expectNear(rig.position(), onOrbit(6, 10));
    expectFacing(rig, centre);

    s.e->input().setKey(engine::Key::A, true);
    for (int i = 0; i < 5; ++i) s.frame();
    s.e->input().setKey(engine::Key::A, false);
    // Half a second of A takes back 3 of the 6 degrees, so the angle carries on from where D left
    // it.
    expectNear(rig.position(), onOrbit(3, 10));

    s.e->input().setKey(engine::Key::W, true);
    for (int i = 0; i < 10; ++i) s.frame();
    // One second of W brings the radius from 10 to 8 while the angle stays at 3 degrees.
    expectNear(rig.position(), onOrbit(3, 8));
    expectFacing(rig, centre);
    // W is still held. Two more seconds would bring the radius from 8 to 4, so it has to stop at
    // 5.
    for (int i = 0; i < 20; ++i) s.frame();  // clamped at 5
    s.e->input().setKey(engine::Key::W, false);
    EXPECT_FLOAT_EQ(sp.radius, 5);
    s.e->input().setKey(engine::Key::S, true);
    // 200 frames are 20 s, or 40 units at this rate, far more than the 23 between the two bounds.
    for (int i = 0; i < 200; ++i) s.frame();  // clamped at 28
    s.e->input().setKey(engine::Key::S, false);
    EXPECT_FLOAT_EQ(sp.radius, 28);
    // `offset` is measured from the centre, so the centre is taken off the expected point.
    expectNear(sp.offset, onOrbit(3, 28) - centre);
}

TEST(SpinCamera, AResetPoseLastsOneFrameAndTheSidewaysOffsetIsBoundedToTen) {
    OneScene s({{{"name", "Centre"}},
                {{"name", "Rig"},
                 {"rotation", {0, 90, 0}},
                 {"components",
                  {{{"type", "spin"},
                    {"centerPoint", "Centre"},
                    {"initialPosition", {0, 0, -30}},
                    {"horizontalMovement", 15}}}}}});
    auto& rig = s.object("Rig");
    auto& sp = s.script<spin>("Rig");
    // The same Euler angles as the rig's "rotation" in the JSON, kept for comparison because the
    // reset must bring this turn back.
    const glm::quat initial = glm::quat(glm::radians(glm::vec3(0, 90, 0)));

    s.frame();  // 15 is used as 10, along the right vector (-Z at a yaw of 90)
    EXPECT_FLOAT_EQ(sp.horizontalMovement, 10);
    // The radius is left at its default of 5, so the point is (5, 0, 0) plus ten units along -Z,
    // that is (5, 0, -10).
    expectNear(rig.position(), glm::vec3(5, 0, 0) + rig.right() * 10.0f);
    expectNear(rig.right(), {0, 0, -1});

    // Half a second of D moves the rig off angle 0, so the reset below has an angle and a pose to
    // undo.
    s.e->input().setKey(engine::Key::D, true);
    for (int i = 0; i < 5; ++i) s.frame();
    s.e->input().setKey(engine::Key::D, false);
    s.e->input().setKey(engine::Key::Z, true);
    // The frame with Z held is not checked, because the reset comes with the release in the next
    // one.
    s.frame();
    s.e->input().setKey(engine::Key::Z, false);
    s.frame();  // Z released: the reset pose, for this frame only
    expectNear(rig.position(), {0, 0, -30});
    // q and -q describe the same rotation, so the absolute value of the dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(rig.rotation(), initial)), 1, 1e-5f);
    EXPECT_FLOAT_EQ(sp.radius, 28);
    EXPECT_FLOAT_EQ(sp.horizontalMovement, 0);
    EXPECT_EQ(stateOf(sp, "currentAngle"), 0);

    s.frame();  // back on the orbit at angle 0, radius 28, still turned as at the start
    expectNear(rig.position(), {28, 0, 0});
    EXPECT_NEAR(std::abs(glm::dot(rig.rotation(), initial)), 1, 1e-5f);
    s.frameWith({engine::Key::W});  // a radius key turns it to the centre
    expectFacing(rig, {0, 0, 0});
}

TEST(Sdirection, LogsItsPositionWithTwoDecimalsAndStartOnTheFirstFrame) {
    OneScene s({{{"name", "Marker"},
                 {"position", {1.234, -5.6789, 0}},
                 {"components", {{{"type", "Sdirection"}}}}}});
    s.frame();
    // Moved between frames, so the next line must show the new position and not the one from the
    // start. 2.004 comes out as 2.00, while -5.6789 in the first line is rounded to -5.68 and not
    // cut to -5.67.
    s.object("Marker").setPosition({-0.5f, 100, 2.004f});
    s.frame();
    // The first frame writes two lines, the one ending in "start" and then its regular one; the
    // second frame writes only the regular one. Comparing the whole list also rules out extra
    // lines.
    EXPECT_EQ(s.debugLines(), (std::vector<std::string>{"(1.23, -5.68, 0.00)start", "(1.23, -5.68, 0.00)",
                                                        "(-0.50, 100.00, 2.00)"}));
    EXPECT_EQ(stateOf(s.script<Sdirection>("Marker"), "z"), 58);
}
