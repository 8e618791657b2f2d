// One frame's input: edges last exactly the frame they happen in; held state carries over.
#include "engine/input/Input.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

TEST(Input, PointerAndKeyEdgesWithinOneFrame) {
    engine::Input in;
    in.beginFrame();
    in.setPointer(true, {10, 20});
    in.setKey(engine::Key::D, true);
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_FALSE(in.getMouseButtonUp(0));
    EXPECT_TRUE(in.getKeyDown(engine::Key::D));
    EXPECT_FALSE(in.getMouseButton(1));  // only the primary pointer

    in.beginFrame();  // next frame: still held, no edges
    EXPECT_FALSE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_TRUE(in.getKey(engine::Key::D));
    EXPECT_FALSE(in.getKeyDown(engine::Key::D));

    in.beginFrame();
    in.setPointer(false, {30, 40});
    in.setKey(engine::Key::D, false);
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_EQ(in.mousePosition(), glm::vec2(30, 40));
    EXPECT_TRUE(in.getKeyUp(engine::Key::D));

    // A press and release inside one frame shows both edges.
    in.beginFrame();
    in.setKey(engine::Key::Z, true);
    in.setKey(engine::Key::Z, false);
    EXPECT_TRUE(in.getKeyDown(engine::Key::Z));
    EXPECT_TRUE(in.getKeyUp(engine::Key::Z));
    EXPECT_FALSE(in.getKey(engine::Key::Z));
}

TEST(Input, AxesFromKeysAndTheWheel) {
    engine::Input in;
    struct Case {
        std::vector<engine::Key> held;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {{engine::Key::D}, "Horizontal", 1},   {{engine::Key::Left}, "Horizontal", -1},
        {{engine::Key::A, engine::Key::D}, "Horizontal", 0}, {{engine::Key::D, engine::Key::Right}, "Horizontal", 1},
        {{engine::Key::W}, "Vertical", 1},     {{engine::Key::Down}, "Vertical", -1},
        {{engine::Key::L}, "Rotation", 1},     {{engine::Key::J}, "Rotation", -1},
        {{}, "No Such Axis", 0},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) in.setKey(static_cast<engine::Key>(k), false);
        for (auto k : c.held) in.setKey(k, true);
        EXPECT_EQ(in.getAxis(c.axis), c.value) << c.axis;
    }
    in.beginFrame();
    in.addScroll(0.1f);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 0.1f);
    in.beginFrame();
    EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);  // one frame only
}

TEST(Input, TouchDeltasAreTheMovementSinceTheLastFrame) {
    engine::Input in;
    in.beginFrame();
    in.setTouches({{0, {100, 100}}, {1, {200, 100}}});
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(1).phase, engine::TouchPhase::Began);
    in.beginFrame();
    in.setTouches({{0, {90, 100}}, {1, {215, 100}}});
    EXPECT_EQ(in.getTouch(0).deltaPosition, glm::vec2(-10, 0));
    EXPECT_EQ(in.getTouch(1).deltaPosition, glm::vec2(15, 0));
    EXPECT_EQ(in.getTouch(1).phase, engine::TouchPhase::Moved);
    in.beginFrame();
    in.setTouches({{1, {215, 100}}});  // finger 0 lifted
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).fingerId, 1);
    EXPECT_EQ(in.getTouch(0).phase, engine::TouchPhase::Stationary);
}

TEST(Input, KeyNames) {
    EXPECT_EQ(engine::keyFromName("d"), engine::Key::D);
    EXPECT_EQ(engine::keyFromName("Up"), engine::Key::Up);
    EXPECT_EQ(engine::keyFromName("7"), engine::Key::Alpha7);
    EXPECT_EQ(engine::keyFromName("Escape"), engine::Key::Escape);
    EXPECT_FALSE(engine::keyFromName("up"));
    EXPECT_FALSE(engine::keyFromName("Tab"));
    EXPECT_STREQ(engine::keyName(engine::Key::Space), "Space");
}

// A frame keeps what was fed in order, so a release and a new press in one frame are both
// there to hand on; moves in a row are one, and calls that change nothing add nothing.
TEST(Input, EventsKeepTheOrderTheyCameIn) {
    using T = engine::InputEvent::Type;
    engine::Input in;
    in.beginFrame();
    in.setPointer(true, {10, 10});
    in.beginFrame();
    in.movePointer({12, 10});
    in.movePointer({14, 10});
    in.setPointer(false, {14, 10});
    in.setPointer(true, {300, 40});
    in.setPointer(true, {300, 40});
    in.setKey(engine::Key::W, false);  // not held: no change
    in.setKey(engine::Key::W, true);
    in.addScroll(0.1f);
    std::vector<std::pair<T, glm::vec2>> got;
    for (auto& e : in.events()) got.emplace_back(e.type, e.position);
    const std::vector<std::pair<T, glm::vec2>> want = {
        {T::PointerMove, {14, 10}}, {T::PointerUp, {14, 10}}, {T::PointerDown, {300, 40}},
        {T::KeyDown, {0, 0}}, {T::Scroll, {0, 0}}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(in.getMouseButtonUp(0) && in.getMouseButtonDown(0) && in.getMouseButton(0));
    in.beginFrame();
    EXPECT_TRUE(in.events().empty());
}

// A second finger turns the press into a two-finger gesture: scripts see nothing more of it,
// its release included, whichever finger lifts first and whichever order the backend feeds
// the touch list and the pointer in; the next one-finger press is a press again.
TEST(Input, ASecondFingerHidesThePressUntilTheNextOne) {
    using Touches = std::vector<std::pair<int, glm::vec2>>;
    for (bool touchesFirst : {false, true}) {
        SCOPED_TRACE(touchesFirst ? "touch list before the pointer" : "pointer before the touch list");
        engine::Input in;
        in.beginFrame();
        auto feed = [&](const Touches& t, std::optional<bool> held) {
            if (touchesFirst) in.setTouches(t);
            if (held) in.setPointer(*held, {10, 10});
            if (!touchesFirst) in.setTouches(t);
        };
        feed({{0, {10, 10}}}, true);  // one finger: a press scripts see
        EXPECT_TRUE(in.getMouseButtonDown(0));
        EXPECT_FALSE(in.twoFingerGesture());
        in.beginFrame();
        feed({{0, {10, 10}}, {1, {50, 10}}}, std::nullopt);  // the second lands
        EXPECT_TRUE(in.twoFingerGesture());
        EXPECT_FALSE(in.getMouseButton(0));
        EXPECT_TRUE(in.pointerHeld());  // the controls still know where it is
        in.beginFrame();
        feed({{1, {60, 10}}}, false);  // the first finger lifts: no release for scripts
        EXPECT_FALSE(in.getMouseButtonUp(0));
        EXPECT_TRUE(in.pointerReleased());
        in.beginFrame();
        feed({}, std::nullopt);
        in.beginFrame();
        feed({{0, {20, 20}}}, true);  // a new one-finger press
        EXPECT_FALSE(in.twoFingerGesture());
        EXPECT_TRUE(in.getMouseButtonDown(0));
        in.beginFrame();
        feed({}, false);
        EXPECT_TRUE(in.getMouseButtonUp(0));
        // Two fingers landing in one frame: the press is the gesture's from its first frame.
        in.beginFrame();
        feed({{0, {10, 10}}, {1, {50, 10}}}, true);
        EXPECT_FALSE(in.getMouseButtonDown(0));
    }
}

}  // namespace
