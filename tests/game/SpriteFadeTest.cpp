// SpriteFade: a tap's ripple spreads and fades within its lifetime; a light particle fades
// and leaves its scale to Lightmove.
#include "Other/SpriteFade.h"
#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>

namespace {

// The engine is declared first because members are built in order and the three references below
// point into its scene.
struct Faded {
    engine::Engine e{engine::EngineConfig{}};
    engine::GameObject& o = e.scene().createObject("Ripple");
    engine::SpriteRenderer& sprite = o.addComponent<engine::SpriteRenderer>();
    SpriteFade& fade = o.addComponent<SpriteFade>();

    // Alpha starts at 0.8 and scale at 5, so a full spread ends at 5 times grow. Both fields are
    // set before any frame runs.
    Faded(float lifetime, float grow) {
        sprite.color = {1, 1, 1, 0.8f};
        o.transform().setLocalScale(glm::vec3(5));
        fade.lifetime = lifetime;
        fade.grow = grow;
    }
    void runFor(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.45 s gives 27 frames and a product
        // just under a whole number loses none.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    }
};

}  // namespace

TEST(SpriteFade, FadesOutAndSpreadsOverItsLifetime) {
    struct Case {
        const char* what;
        float grow;
        float endScale;
    };
    const Case cases[] = {{"a ripple", 2, 10}, {"a particle: the scale is not its to touch", 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Faded f(0.9f, c.grow);
        f.runFor(0.45);
        EXPECT_GT(f.sprite.color.a, 0.1f);
        // An even fade would stand at 0.4 here.
        EXPECT_LT(f.sprite.color.a, 0.8f * 0.5f) << "eased out: more than half gone at half time";
        // 27 + 30 frames make 0.95 s, just past the 0.9 s lifetime.
        f.runFor(0.5);
        EXPECT_FLOAT_EQ(f.sprite.color.a, 0.0f);
        EXPECT_NEAR(f.o.transform().localScale().x, c.endScale, 1e-4);
        EXPECT_EQ(glm::vec3(f.sprite.color), glm::vec3(1)) << "only the alpha changes";
        f.runFor(1);
        EXPECT_FLOAT_EQ(f.sprite.color.a, 0.0f) << "and stays gone";
    }
}

TEST(SpriteFade, AZeroLifetimeIsGoneAtOnceAndNoSpriteIsNoError) {
    // Even with no time to spread, the scale must land on its end value, 5 * 3 = 15.
    Faded f(0, 3);
    f.runFor(1.0 / 60 * 2);
    EXPECT_FLOAT_EQ(f.sprite.color.a, 0.0f);
    EXPECT_NEAR(f.o.transform().localScale().x, 15, 1e-4);

    engine::Engine e{engine::EngineConfig{}};
    e.scene().createObject("Bare").addComponent<SpriteFade>();
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    for (auto& line : e.log().history()) EXPECT_NE(line.kind, engine::LogKind::Error) << line.text;
}
