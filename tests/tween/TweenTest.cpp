// Move-to tweens: the eased path, the end position, replacement, and dying with the object.
#include "engine/tween/Tweens.h"
#include "support/FloorContext.h"

#include <gtest/gtest.h>

namespace {

// Tweens on a floor context, stepped where the frame loop steps them: after the due calls.
struct TweenRun {
    test::FloorContext context;
    engine::Tweens tweenList;
    TweenRun() {
        context.afterCalls = [this](double dt) { tweenList.advance(static_cast<float>(dt)); };
    }
    engine::Scene& scene() { return context.scene(); }
    engine::Tweens& tweens() { return tweenList; }
    void frame(double dt) { context.frame(dt); }
};

TEST(Tweens, EaseOutToTheTargetWorldPositionOverTheDuration) {
    TweenRun e;
    auto& parent = e.scene().createObject("panel parent");
    parent.transform().setLocalPosition({100, 0, 0});
    auto& panel = e.scene().createObject("panel", &parent.transform());
    e.tweens().moveTo(panel.transform(), {140, 0, 0}, 1.0f);  // a world position
    e.tweens().advance(0.5f);
    // ease-out quadratic: 1 - (1 - 0.5)^2 = 0.75 of the way
    EXPECT_NEAR(panel.transform().position().x, 130, 1e-4);
    e.tweens().advance(0.6f);
    EXPECT_EQ(panel.transform().position(), glm::vec3(140, 0, 0));
    EXPECT_EQ(panel.transform().localPosition(), glm::vec3(40, 0, 0));
    EXPECT_FALSE(e.tweens().moving(panel.transform()));
    EXPECT_FLOAT_EQ(engine::easeOutQuad(0.25f), 0.4375f);
}

TEST(Tweens, ANewTweenReplacesTheOldOneFromWhereItStands) {
    TweenRun e;
    auto& panel = e.scene().createObject("panel");
    e.tweens().moveTo(panel.transform(), {10, 0, 0}, 1.0f);
    e.tweens().advance(0.5f);  // at 7.5
    e.tweens().moveTo(panel.transform(), {0, 10, 0}, 0.5f);
    EXPECT_EQ(e.tweens().count(), 1u);
    e.tweens().advance(0.25f);
    EXPECT_NEAR(panel.transform().position().x, 7.5f * 0.25f, 1e-4);
    EXPECT_NEAR(panel.transform().position().y, 7.5f, 1e-4);
    e.tweens().advance(1.0f);
    EXPECT_EQ(panel.transform().position(), glm::vec3(0, 10, 0));
}

TEST(Tweens, DieWithTheirObjectInTheFrameLoop) {
    TweenRun e;
    auto& panel = e.scene().createObject("panel");
    e.tweens().moveTo(panel.transform(), {10, 0, 0}, 1.0f);
    e.scene().destroy(panel);
    e.frame(1.0 / 60);  // the tween steps, then the object goes at the end of the frame
    e.frame(1.0 / 60);
    EXPECT_EQ(e.tweens().count(), 0u);
}

}  // namespace
