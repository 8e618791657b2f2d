// Stage set-up: which pairs are kept, activated or destroyed, the sun light, and the two
// buttons held back for the intro.
#include "PlayFixture.h"

using namespace gametest;

namespace {
// Per stage pair 1..5: 'a' active, 'i' inactive (as laid out), 'x' destroyed.
std::string pairs(PlayWorld& w) {
    // The first letter is stage 1: "ixaxx" means pair 1 kept but inactive, pair 3 active and the
    // rest destroyed.
    std::string out;
    for (int n = 1; n <= 5; ++n) {
        auto* a = w.stagePairs[n][0].get();
        auto* b = w.stagePairs[n][1].get();
        // The letter below takes destruction from the first half alone, so both halves must share
        // that fate.
        EXPECT_EQ(a == nullptr, b == nullptr) << "stage " << n;
        // A pair with just one half active reads 'i', so 'a' vouches for both.
        out += !a ? 'x' : (a->activeSelf() && b->activeSelf() ? 'a' : 'i');
    }
    return out;
}
}  // namespace

TEST(StageManager, BuildsTheChosenStage) {
    struct Case {
        World world;
        int stage;
        const char* pairs;
        glm::vec3 sun;
    };
    // Forest stages 3 to 5 keep pair 1 inactive, while sea stages destroy it. Stage 0 chooses
    // nothing: no pair is touched and the sun has the same angles as in the sea rows.
    const Case cases[] = {
        {World::Forest, 1, "axxxx", {120, 120, 0}}, {World::Forest, 2, "xaxxx", {120, 60, 0}},
        {World::Forest, 3, "ixaxx", {100, -300, 0}}, {World::Forest, 4, "ixxax", {-90, -180, 0}},
        {World::Forest, 5, "ixxxa", {120, 70, 0}},  {World::Sea, 1, "axxxx", {50, 30, 0}},
        {World::Sea, 3, "xxaxx", {50, 30, 0}},      {World::Sea, 5, "xxxxa", {50, 30, 0}},
        {World::Forest, 0, "iiiii", {50, 30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.world == World::Forest ? "forest " : "sea ") + std::to_string(c.stage));
        PlayWorld w(c.world, c.stage, false);
        w.step();
        EXPECT_EQ(pairs(w), c.pairs);
        glm::quat expected = engine::eulerToQuat(c.sun);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1,
        // hence the abs.
        EXPECT_NEAR(std::abs(glm::dot(w.sun->transform().localRotation(), expected)), 1, 1e-4);
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(w.sm->stage[n], n == c.stage) << n;
    }
}

TEST(StageManager, OnlyTheSetValueCounts) {
    PlayWorld w(World::Forest, 0, false);
    // The key exists but holds 1, which must not select stage 2.
    w.e.prefs().setInt("stage[2]", 1);
    w.step();
    EXPECT_FALSE(w.sm->stage[2]);
    EXPECT_EQ(pairs(w), "iiiii");
}

TEST(StageManager, AnotherSceneReadsNothing) {
    PlayWorld w(World::Forest, 2, false);
    // Renamed before the first step, so the stored choice of stage 2 meets a scene name that is
    // not a stage's.
    w.s.setName("Elsewhere");
    w.step();
    EXPECT_FALSE(w.sm->stage[2]);
    EXPECT_EQ(pairs(w), "iiiii");
}

TEST(StageManager, ButtonsHiddenForTheIntro) {
    PlayWorld w(World::Sea, 2, false);
    w.step();
    EXPECT_FALSE(w.stageBtns[0]->activeSelf() || w.stageBtns[1]->activeSelf());
    w.runFor(3.9);
    EXPECT_FALSE(w.stageBtns[0]->activeSelf());
    // 3.9 + 0.2 s brackets the moment the buttons appear, about 4 s after the first step.
    w.runFor(0.2);
    EXPECT_TRUE(w.stageBtns[0]->activeSelf() && w.stageBtns[1]->activeSelf());
}
