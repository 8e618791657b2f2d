// The camera rig: orbit and zoom (spin1), pan, swipes, drift and tap effect (boxmove).
#include "PlayFixture.h"

#include "engine/ui/Controls.h"

using namespace gametest;

namespace {
float angleOf(spin1& s) { return stateOf(s, "currentAngle").get<float>(); }
}  // namespace

// Zoom steps are 0.08 a frame; zoom-out clamps before it adds, so it settles at 25.08.
TEST(Spin, ZoomBounds) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    EXPECT_FLOAT_EQ(w.spinF->C_size, 25) << "starts from C_start_p";
    w.spinF->zoomin = true;
    w.step();
    EXPECT_NEAR(w.spinF->C_size, 24.92f, 1e-4);
    EXPECT_FALSE(w.spinF->effect_s);
    w.frames(300);
    EXPECT_FLOAT_EQ(w.spinF->C_size, 5);
    EXPECT_FLOAT_EQ(w.camF->orthographicSize, 5);
    EXPECT_TRUE(w.spinF->effect_s);
    w.spinF->zoomout = true;  // both held at the lower bound
    w.frames(3);
    EXPECT_NEAR(w.spinF->C_size, 5.08f, 1e-4);
    w.spinF->zoomin = false;
    w.frames(300);
    EXPECT_NEAR(w.spinF->C_size, 25.08f, 1e-4);
    EXPECT_NEAR(w.camF->orthographicSize, 25.08f, 1e-4);
    EXPECT_FALSE(w.spinF->effect_s);
}

TEST(Spin, RotationRates) {
    struct Case {
        bool fast, clear, left;
        float degreesPerSecond;
    };
    const Case cases[] = {{false, false, false, 15}, {true, false, false, 30}, {false, false, true, -15},
                          {true, true, true, 15}};  // after a clear the rig circles on its own
    for (const Case& c : cases) {
        PlayWorld w(World::Forest, 1, false);
        w.startPlay();
        w.gm->camera_S = c.fast;
        (c.left ? w.spinF->l_roop : w.spinF->r_roop) = true;
        if (c.clear) w.gm->Clear();
        w.frames(60);
        EXPECT_NEAR(angleOf(*w.spinF), c.degreesPerSecond, 0.01) << c.fast << c.clear << c.left;
        // The rig stays on its circle, looking at the centre.
        glm::vec3 toCentre = w.centreF->transform().position() - w.spinF->transform().position();
        EXPECT_NEAR(glm::length(toCentre), 5, 1e-3);
        EXPECT_NEAR(glm::dot(glm::normalize(toCentre), w.spinF->transform().forward()), 1, 1e-4);
    }
}

TEST(Spin, ResetPoseAndDelayedFlagClear) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    w.spinF->r_roop = true;
    w.spinF->zoomin = true;
    w.frames(30);
    w.spinF->r_roop = w.spinF->zoomin = false;
    w.spinF->reset = true;
    w.step();
    EXPECT_EQ(angleOf(*w.spinF), 0);
    EXPECT_FLOAT_EQ(w.spinF->radius, 28);
    EXPECT_EQ(w.spinF->transform().position(), w.spinF->initialPosition);
    EXPECT_FLOAT_EQ(w.camF->orthographicSize, stateOf(*w.spinF, "S_size").get<float>());
    w.runFor(0.45);
    EXPECT_TRUE(w.spinF->reset);
    w.runFor(0.1);
    EXPECT_FALSE(w.spinF->reset);
    // Releasing Z resets too; holding it does nothing.
    w.spinF->r_roop = true;
    w.frames(10);
    w.spinF->r_roop = false;
    w.holdKey(engine::Key::Z, true);
    w.step();
    EXPECT_GT(angleOf(*w.spinF), 0);
    w.holdKey(engine::Key::Z, false);
    w.step();
    EXPECT_EQ(angleOf(*w.spinF), 0);
}

// Bounds are tested before the step: an accumulator passes its bound by at most one step.
TEST(Pan, BoundsAndSpeed) {
    struct Case {
        bool zoomedIn, fast, vertical;
        float bound, step;
    };
    const Case cases[] = {{false, false, false, 25, 0.2f}, {true, false, false, 40, 0.2f},
                          {false, true, false, 25, 0.6f},  {false, false, true, 25, 0.2f},
                          {true, false, true, 40, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bound) + (c.vertical ? " vertical" : " sideways") + (c.fast ? " fast" : ""));
        PlayWorld w(World::Forest, 1, false);
        w.startPlay();
        w.gm->camera_S = c.fast;
        w.spinF->effect_s = c.zoomedIn;
        w.step();  // the bounds follow the zoomed-in state at the end of a pass
        glm::vec3 start = w.camF->transform().position();
        (c.vertical ? w.moveF->top : w.moveF->right) = true;
        w.step();
        glm::vec3 moved = w.camF->transform().position() - start;
        EXPECT_NEAR(glm::length(moved), c.step * 20 * kFrame, 1e-4);
        w.frames(400);
        float acc = c.vertical ? w.moveF->limit_ud : w.moveF->limit;
        EXPECT_GE(acc, c.bound - 1e-3);
        EXPECT_LT(acc, c.bound + c.step);
        EXPECT_EQ(c.vertical ? w.moveF->topdown : w.moveF->sride, int(c.bound));
    }
}

TEST(Pan, OneStepValueCarriesThroughThePass) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    glm::vec3 start = w.camF->transform().position();
    w.holdKey(engine::Key::Q, true);
    w.holdKey(engine::Key::E, true);
    w.step();
    EXPECT_NEAR(w.moveF->limit, 0, 1e-6);
    EXPECT_NEAR(w.camF->transform().position().x - start.x, -0.2f * 20 * kFrame, 1e-5) << "left by 0.2, right by 0";
    w.holdKey(engine::Key::Q, false);
    start = w.camF->transform().position();
    w.holdKey(engine::Key::Up, true);
    w.step();
    glm::vec3 d = w.camF->transform().position() - start;
    EXPECT_NEAR(d.x, 0.2f * 20 * kFrame, 1e-5);
    EXPECT_NEAR(d.y, 0.4f * 20 * kFrame, 1e-5) << "the up step moves by the carried 0.4";
}

// A drag past 40 pixels sets one direction (sideways first) and chill; the release keeps a
// sideways pan when it ends well below the press point.
TEST(Pan, SwipesAndTheReleaseRule) {
    struct Case {
        glm::vec2 drag;      // while held
        glm::vec2 releaseAt; // offset at release
        const char* held;    // right, left, top, down
        const char* after;
    };
    const Case cases[] = {
        {{60, 0}, {60, 0}, "1000", "0000"},     {{-60, 0}, {-60, 0}, "0100", "0000"},
        {{0, 60}, {0, 60}, "0010", "0000"},     {{0, -60}, {0, -60}, "0001", "0000"},
        {{60, 60}, {60, 60}, "1000", "0000"},   {{30, 30}, {30, 30}, "0000", "0000"},
        {{60, 0}, {0, -60}, "1000", "1000"},    {{60, 0}, {60, -60}, "1000", "0000"},
        {{-60, 0}, {10, -50}, "0100", "0100"},
        // The threshold is strictly more than 40 pixels: 40 is no swipe, 41 is one.
        {{40, 0}, {40, 0}, "0000", "0000"},     {{41, 0}, {41, 0}, "1000", "0000"},
        {{-40, 0}, {-40, 0}, "0000", "0000"},   {{-41, 0}, {-41, 0}, "0100", "0000"},
        {{0, 40}, {0, 40}, "0000", "0000"},     {{0, 41}, {0, 41}, "0010", "0000"},
        {{0, -40}, {0, -40}, "0000", "0000"},   {{0, -41}, {0, -41}, "0001", "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " then " + c.after + " after a drag of " + std::to_string(c.drag.x) +
                     ", " + std::to_string(c.drag.y));
        PlayWorld w(World::Forest, 1, false);
        w.startPlay();
        auto flags = [&] {
            boxmove& m = *w.moveF;
            return std::string{m.right ? '1' : '0', m.left ? '1' : '0', m.top ? '1' : '0', m.down ? '1' : '0'};
        };
        w.press(kCentre);
        w.moveTo(kCentre + c.drag);
        EXPECT_EQ(flags(), c.held);
        EXPECT_EQ(w.moveF->chill, std::string(c.held) != "0000");
        w.moveTo(kCentre + c.drag * 0.1f);  // back within 40 px: the flag stays
        EXPECT_EQ(flags(), c.held);
        w.release(kCentre + c.releaseAt);
        EXPECT_EQ(flags(), c.after);
        w.runFor(0.55);
        EXPECT_FALSE(w.moveF->chill) << "btn_up 0.5 s after the release";
    }
}

TEST(Pan, PressOverAControlRecognisesNoSwipe) {
    PlayWorld w(World::Forest, 1, false);
    engine::GameObject& canvas = w.s.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& button = w.s.createObject("Panel", &canvas.transform());
    button.addComponent<engine::RectTransform>().sizeDelta = {200, 200};
    button.addComponent<engine::Image>();
    w.startPlay();
    // A press begun in the world that moves onto the panel: no swipe.
    w.press(kCentre + glm::vec2(300, 0));
    w.moveTo(kCentre);
    EXPECT_TRUE(w.moveF->isUI);
    EXPECT_FALSE(w.moveF->left || w.moveF->chill);
    w.release(kCentre);
    EXPECT_FALSE(w.moveF->isUI);
    EXPECT_EQ(w.countLine("エフェクト"), 2) << "both pan cameras show the tap effect";
    // A press begun on the panel is the panel's alone: the pan cameras never see it.
    w.press(kCentre);
    w.release(kCentre);
    EXPECT_EQ(w.countLine("エフェクト"), 2);
}

// After a clear the camera drifts back in 0.6 steps and stops within one step of the start.
TEST(Pan, DriftAfterClear) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    w.moveF->limit = 2.2f;
    w.moveF->limit_ud = -0.3f;
    w.gm->Clear();
    glm::vec3 p = w.camF->transform().localPosition();
    w.step();
    EXPECT_NEAR(w.moveF->limit, 1.6f, 1e-5);
    EXPECT_NEAR(w.moveF->limit_ud, 0.3f, 1e-5) << "one step up to above 0";
    glm::vec3 d = w.camF->transform().localPosition() - p;
    EXPECT_NEAR(d.x, -0.6f * 20 * kFrame, 1e-4);
    EXPECT_NEAR(d.y, 0.6f * 20 * kFrame, 1e-4);
    w.frames(5);
    EXPECT_NEAR(w.moveF->limit, 0.4f, 1e-5);
    // Strictly between 0 and 0.6 both steps of a pair run and cancel: the drift is over.
    p = w.camF->transform().localPosition();
    w.frames(5);
    EXPECT_NEAR(w.moveF->limit, 0.4f, 1e-5);
    EXPECT_NEAR(w.moveF->limit_ud, 0.3f, 1e-5);
    EXPECT_NEAR(glm::length(w.camF->transform().localPosition() - p), 0, 1e-4);
}

// The tap effect takes the template's scale; the scale chosen at a tap shows from the
// next tap on.
TEST(Pan, TapEffectScaleLagsOneTap) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    auto effects = [&] {
        std::vector<engine::GameObject*> out;
        for (auto* c : w.camF->transform().children()) out.push_back(&c->gameObject());
        return out;
    };
    w.tap();
    ASSERT_EQ(effects().size(), 1u);
    EXPECT_EQ(effects()[0]->name(), "TapEffect(Clone)");
    EXPECT_EQ(effects()[0]->transform().localScale(), glm::vec3(4)) << "the scene's scale first";
    EXPECT_EQ(w.cube->transform().localScale(), glm::vec3(5));
    glm::vec3 expected = w.camF->screenToWorldPoint({kCentre, 0}) + w.camF->transform().forward() * 10.0f;
    EXPECT_NEAR(glm::length(effects()[0]->transform().position() - expected), 0, 1e-3);
    w.runFor(0.95);
    EXPECT_TRUE(effects().empty()) << "gone after 0.9 s";
    w.spinF->effect_s = true;
    w.tap();
    ASSERT_EQ(effects().size(), 1u);
    EXPECT_EQ(effects()[0]->transform().localScale(), glm::vec3(5));
    EXPECT_EQ(w.cube->transform().localScale(), glm::vec3(3));
    // No effect while chill is set.
    w.runFor(1.0);
    w.moveF->chill = true;
    w.tap();
    EXPECT_TRUE(effects().empty());
}
