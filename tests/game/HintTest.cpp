// Hint: the top bar's hint control glows after idle play and its tap rings a difference not
// found yet in both views, changing nothing of the play state.
#include "PlayFixture.h"

#include "Other/Hint.h"
#include "engine/physics/BoxCollider.h"

using namespace gametest;

namespace {

// A hint over the stage's five differences, each view's objects in a row along z.
struct HintWorld {
    PlayWorld w;
    Hint* hint = nullptr;
    engine::Image* face = nullptr;
    engine::SpriteRenderer* rings[2] = {nullptr, nullptr};
    engine::GameObject* objects[2][5] = {};

    HintWorld(World world, int stage) : w(world, stage, false) {
        engine::GameObject& button = w.s.createObject("Hint Button");
        face = &button.addComponent<engine::Image>();
        engine::GameObject& o = w.s.createObject("Hint");
        hint = &o.addComponent<Hint>();
        hint->button = engine::Ref<engine::Image>(face);
        hint->sea = world == World::Sea;
        for (int k = 0; k < 2; ++k) {
            engine::GameObject& r = w.s.createObject(k ? "Hint Ring Right" : "Hint Ring Left");
            rings[k] = &r.addComponent<engine::SpriteRenderer>();
            hint->rings.emplace_back(rings[k]);
        }
        hint->fakeObjects.resize(25);
        hint->trueObjects.resize(25);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 5; ++i) {
                engine::GameObject& d = w.s.createObject("difference " + std::to_string(k) + std::to_string(i));
                d.transform().setPosition({300.0f * k, 1, 4.0f * i});
                d.addComponent<engine::BoxCollider>().size = {2, 2, 2};
                objects[k][i] = &d;
                (k ? hint->trueObjects : hint->fakeObjects)[static_cast<std::size_t>((stage - 1) * 5 + i)] =
                    engine::Ref<engine::GameObject>(&d);
            }
    }

    // The ring of view k stands on the line from its camera through difference i's centre.
    bool ringsRound(int k, int i) const {
        glm::vec3 offset = rings[k]->gameObject().transform().position() - objects[k][i]->transform().position();
        glm::vec3 forward = w.gm->cameras[static_cast<std::size_t>(k)]->transform().forward();
        return glm::length(glm::cross(offset, forward)) < 1e-3f && glm::dot(offset, forward) < 0;
    }
};

}  // namespace

TEST(Hint, GlowsAfterThirtySecondsWithoutAFindAndAFindPutsItOut) {
    HintWorld h(World::Forest, 2);
    h.w.startPlay();
    h.w.runFor(29);
    EXPECT_FALSE(h.hint->glowing());
    EXPECT_EQ(h.face->color, glm::vec4(1));
    h.w.runFor(1.5);
    EXPECT_TRUE(h.hint->glowing());
    h.w.runFor(0.2);  // the glow beats: somewhere in a beat the face is tinted
    bool tinted = false;
    for (int f = 0; f < 60 && !tinted; ++f, h.w.step()) tinted = h.face->color != glm::vec4(1);
    EXPECT_TRUE(tinted);
    h.w.gm->Fake_F2[3] = true;  // as a picker writes it
    h.w.step();
    EXPECT_FALSE(h.hint->glowing()) << "a find starts the wait again";
    EXPECT_EQ(h.face->color, glm::vec4(1));
}

TEST(Hint, RingsTheFirstDifferenceNotFoundInBothViewsForTwoSecondsAndChangesNothingElse) {
    HintWorld h(World::Forest, 2);
    h.hint->Show();  // during the intro: nothing to ring yet
    h.w.step();
    EXPECT_FALSE(h.rings[0]->isVisible());
    h.w.startPlay();
    h.w.gm->Fake_F2[0] = true;
    h.w.gm->Fake_F2[1] = true;
    const auto flags = h.w.gm->Fake_F2;
    const std::size_t lines = h.w.e.log().history().size();
    const std::string counter = h.w.counter->text;
    h.hint->Show();
    h.w.step();
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(h.rings[k]->isVisible()) << "view " << k;
        EXPECT_TRUE(h.ringsRound(k, 2)) << "view " << k << ": round difference 3, the first not found";
    }
    h.w.runFor(1.5);
    EXPECT_TRUE(h.rings[1]->isVisible());
    h.w.runFor(0.6);
    EXPECT_FALSE(h.rings[0]->isVisible());
    EXPECT_FALSE(h.rings[1]->isVisible());
    EXPECT_EQ(h.w.gm->Fake_F2, flags);
    EXPECT_EQ(h.w.counter->text, counter);
    EXPECT_EQ(h.w.e.log().history().size(), lines) << "no log line of its own";
}

TEST(Hint, ReadsTheSeaWorldsFlagsAndRingsNothingOnceAllAreFound) {
    HintWorld h(World::Sea, 3);
    h.w.startPlay();
    for (int i = 0; i < 4; ++i) h.w.gm->fake_Sea3[static_cast<std::size_t>(i)] = true;
    h.hint->Show();
    h.w.step();
    EXPECT_TRUE(h.ringsRound(0, 4));
    EXPECT_TRUE(h.ringsRound(1, 4));
    h.w.gm->fake_Sea3[4] = true;  // found while the ring shows: the ring goes
    h.w.step();
    EXPECT_FALSE(h.rings[0]->isVisible());
    h.hint->Show();
    h.w.step();
    EXPECT_FALSE(h.rings[0]->isVisible()) << "nothing left to ring";
}
