// The start fade, the clear fade with its slider dip, and the light particle.
#include "PlayFixture.h"

#include "Script/Lightmove.h"
#include "engine/physics/Rigidbody.h"

using namespace gametest;

TEST(StartFade, AlphaCurveAndFreezeAtTheClear) {
    PlayWorld w(World::Forest, 1, false);
    engine::GameObject& o = w.s.createObject("Fade");
    auto& image = o.addComponent<engine::Image>();
    image.color = {0.2f, 0.3f, 0.4f, 1};
    o.addComponent<UI_manager>();
    w.step();
    EXPECT_NEAR(image.color.a, 0.8f, 1e-4);
    w.runFor(1.6);
    // The checks fit 0.8 - t / 4 with the ratio held at 1: 1.6 s gives 0.4, 2.0 s gives 0.3, 3.2 s
    // reaches 0, and from 4 s on it stays at -0.2.
    EXPECT_NEAR(image.color.a, 0.4f, 1e-3);
    w.runFor(0.4);
    EXPECT_NEAR(image.color.a, 0.3f, 1e-3);
    w.runFor(1.2);
    EXPECT_LE(image.color.a, 1e-3);
    w.runFor(1.0);
    EXPECT_NEAR(image.color.a, -0.2f, 1e-4) << "0.8 minus a clamped ratio";
    EXPECT_EQ(glm::vec3(image.color), glm::vec3(0.2f, 0.3f, 0.4f));

    // A second world is needed because the first has already reached the end of its curve, where
    // alpha stands still anyway. Here the clear comes after 1 s, at about 0.55, while the fade is
    // still falling.
    PlayWorld f(World::Forest, 1, false);
    engine::GameObject& o2 = f.s.createObject("Fade");
    auto& image2 = o2.addComponent<engine::Image>();
    o2.addComponent<UI_manager>();
    f.runFor(1.0);
    f.gm->Clear();
    float frozen = image2.color.a;
    f.runFor(1.0);
    EXPECT_EQ(image2.color.a, frozen);
}

TEST(ClearFade, AlphaAndPerFrameSliderDip) {
    PlayWorld w(World::Forest, 1, false);
    w.step();
    w.white->setEnabled(true);
    w.step();
    EXPECT_NEAR(w.whiteImage->color.a, 0, 1e-6) << "elapsed is 0 on its first frame";
    w.runFor(1.0);
    EXPECT_NEAR(w.whiteImage->color.a, 0.5f, 0.01f);
    w.runFor(1.1);
    EXPECT_EQ(w.whiteImage->color.a, 1);
    // 120 frames inside the 2 s fade, 0.001 each.
    EXPECT_NEAR(w.slider->value(), 0.5f - 0.120f, 0.0015f);
    float held = w.slider->value();
    w.runFor(0.5);
    EXPECT_EQ(w.slider->value(), held);
    EXPECT_EQ(w.whiteImage->color.a, 1);
}

TEST(ClearFade, SliderStopsAtItsMinimumAndListenersHear) {
    PlayWorld w(World::Forest, 1, false);
    // The start value is less than one dip of 0.001, so the first dip lands on the minimum of 0
    // and later ones change nothing.
    w.slider->setValueWithoutNotify(0.0005f);
    int heard = 0;
    w.slider->addListener([&](float) { ++heard; });
    w.step();
    w.white->setEnabled(true);
    w.runFor(0.5);
    EXPECT_EQ(w.slider->value(), 0);
    EXPECT_EQ(heard, 1) << "only a change notifies";
}

TEST(LightParticle, ForceShrinkAndEnd) {
    PlayWorld w(World::Forest, 1, false);
    engine::GameObject& o = w.s.createObject("Light");
    auto& rb = o.addComponent<engine::Rigidbody>();
    // Without gravity the velocity checked below comes from the particle's own force alone.
    rb.useGravity = false;
    auto& lm = o.addComponent<Lightmove>();
    engine::Ref<engine::GameObject> ref(&o);
    w.step();  // Start; the first fixed step comes with the next frame
    // Force and direction are random, so they are read before the first fixed step and serve as
    // the baseline for it.
    float force = stateOf(lm, "currentForce").get<float>();
    glm::vec3 dir;
    auto ran = stateOf(lm, "ran");
    for (int i = 0; i < 3; ++i) dir[i] = ran[i].get<float>();
    EXPECT_GE(force, 10);
    EXPECT_LE(force, 20);
    EXPECT_EQ(dir.y, 1);
    EXPECT_EQ(dir.x, dir.z);
    EXPECT_LE(std::abs(dir.x), 0.1f);
    w.step();
    EXPECT_NEAR(stateOf(lm, "currentForce").get<float>(), force + 5 * 0.02f, 1e-4);
    // The velocity gained uses the force from before this step's growth of 5 * 0.02 = 0.1; the
    // grown force would miss by about 0.002.
    EXPECT_NEAR(glm::length(rb.velocity - dir * force * 0.02f), 0, 1e-4);
    EXPECT_NEAR(o.transform().localScale().x, 1 - 0.0006f, 1e-6);
    w.runFor(5.8);
    // The particle is about 5.82 s past its first frame here and about 6.12 s after the next run.
    ASSERT_TRUE(ref);
    w.runFor(0.3);
    EXPECT_FALSE(ref) << "erased 6 s after its first frame";
}

TEST(LightParticle, NegativeScaleIsNeverShrunk) {
    PlayWorld w(World::Forest, 1, false);
    engine::GameObject& o = w.s.createObject("Light");
    o.addComponent<engine::Rigidbody>().useGravity = false;
    // Only x is negative, yet y and z must keep their 1 as well.
    o.transform().setLocalScale({-0.01f, 1, 1});
    o.addComponent<Lightmove>();
    w.runFor(1.0);
    EXPECT_EQ(o.transform().localScale(), glm::vec3(-0.01f, 1, 1));
    // Scale 0.001 takes one step to go below 0 and then stays.
    PlayWorld v(World::Forest, 1, false);
    engine::GameObject& p = v.s.createObject("Light");
    p.addComponent<engine::Rigidbody>().useGravity = false;
    p.transform().setLocalScale(glm::vec3(0.001f));
    p.addComponent<Lightmove>();
    v.runFor(1.0);
    // 0.001 - 0.0006 leaves 0.0004, still positive, so a second step takes it to -0.0002, where it
    // stays.
    EXPECT_NEAR(p.transform().localScale().x, 0.001f - 2 * 0.0006f, 1e-6);
}
