// The found-difference bookkeeping: scan orders, the stage-1 block, clear keys, effects
// and the counter.
#include "PlayFixture.h"

using namespace gametest;

namespace {

// Stages are numbered from 1 but the table from 0, so stage 3 picks entry 2, Fake_F3. A stage
// outside 1 to 5 would index past the table. The result refers to the manager's own array, so a
// test that writes through it sets a difference in the game.
std::vector<bool>& forestFlags(GameManager& gm, int stage) {
    std::vector<bool>* f[5] = {&gm.Fake_F, &gm.Fake_F2, &gm.Fake_F3, &gm.Fake_F4, &gm.Fake_F5};
    return *f[stage - 1];
}
// The sea arrays use the same stage minus one lookup and the same 1 to 5 range.
std::vector<bool>& seaFlags(GameManager& gm, int stage) {
    std::vector<bool>* f[5] = {&gm.fake_Sea, &gm.fake_Sea2, &gm.fake_Sea3, &gm.fake_Sea4, &gm.fake_Sea5};
    return *f[stage - 1];
}
// The total is looked up by its name as a string, so a renamed field shows up when the tests run,
// not when they are built.
int count(PlayWorld& w) { return stateOf(*w.gm, "count").get<int>(); }

}  // namespace

// The manager is built on its own, without a PlayWorld or a frame, so the values checked come from
// construction alone.
TEST(Bookkeeping, ConstructorMakesTwentyFiveFlagArraysAndStartSize) {
    GameManager gm;
    for (int st = 1; st <= 5; ++st) {
        // The string holds one character per flag, so this checks both that there are five and
        // that none is set.
        EXPECT_EQ(bits(forestFlags(gm, st)), "00000");
        EXPECT_EQ(bits(seaFlags(gm, st)), "00000");
    }
    EXPECT_FLOAT_EQ(gm.C_start_p, 25);
}

// Stage 1 and sea stages 1, 2 and 5 register one difference per call; forest 2 to 5 and
// sea 3 all pending ones.
TEST(Bookkeeping, ScanOrders) {
    struct Case {
        World world;
        int stage;
        // The total after one call with two differences pending: 1 where a call takes a single
        // one, 2 where it takes all.
        int gainFirstCall;
    };
    // Sea stage 4 is left out because it fits neither pattern; SeaStageFourMixedScan covers it.
    const Case cases[] = {
        {World::Forest, 1, 1}, {World::Forest, 2, 2}, {World::Forest, 3, 2}, {World::Forest, 4, 2},
        {World::Forest, 5, 2}, {World::Sea, 1, 1},    {World::Sea, 2, 1},    {World::Sea, 3, 2},
        {World::Sea, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.world == World::Forest ? "forest " : "sea ") + std::to_string(c.stage));
        PlayWorld w(c.world, c.stage, false);
        w.step();
        // This has to stay a reference: flags set on a copy would not reach the manager.
        auto& flags = c.world == World::Forest ? forestFlags(*w.gm, c.stage) : seaFlags(*w.gm, c.stage);
        // Indices 0 and 2 stay unset, so a scan that stopped at the first unset flag would find
        // nothing.
        flags[1] = true;
        flags[3] = true;
        auto call = [&] { c.world == World::Forest ? w.gm->find_true() : w.gm->find_true_inSea(); };
        // Over the three calls the total goes 1, 2, 2 in a one-per-call stage and 2, 2, 2 in the
        // others.
        call();
        EXPECT_EQ(count(w), c.gainFirstCall);
        call();
        EXPECT_EQ(count(w), 2);
        call();
        EXPECT_EQ(count(w), 2) << "a difference is registered once";
    }
}

TEST(Bookkeeping, ForestStageOneLinesComeOnePerCallLowestFirst) {
    PlayWorld w(World::Forest, 1, false);
    w.step();
    // Index 4 is set before index 0, yet the line of index 0, "ono", must come first: the order
    // follows the index, not the time of setting.
    w.gm->Fake_F[4] = true;
    w.gm->Fake_F[0] = true;
    w.gm->find_true();
    EXPECT_EQ(w.countLine("ono"), 1);
    EXPECT_EQ(w.countLine("sho"), 0);
    w.gm->find_true();
    EXPECT_EQ(w.countLine("sho"), 1);
    EXPECT_EQ(w.countLine("FT_forest発見", engine::LogKind::Event), 2) << "the event is logged on every call";
}

TEST(Bookkeeping, StageOneBlockRunsWhateverStageIsPlayed) {
    PlayWorld w(World::Forest, 3, false);
    w.step();
    for (int i = 0; i < 5; ++i) {
        // These are the stage 1 flags although stage 3 is played. One call follows each flag
        // because this block registers one difference per call, so the fifth call completes the
        // set. The clear is then booked for stage 1: f_clear[1] gets 11 and f_clear[3] stays 0.
        w.gm->Fake_F[i] = true;
        w.gm->find_true();
    }
    EXPECT_EQ(count(w), 5);
    EXPECT_TRUE(w.gm->Gameclear);
    EXPECT_EQ(w.countLine("F1クリア"), 1);
    EXPECT_EQ(w.key("f_clear[1]"), 11);
    EXPECT_EQ(w.key("f_clear[0]"), 10);
    EXPECT_EQ(w.key("f_clear[3]"), 0);
}

TEST(Bookkeeping, SeaStageOneFlagsCountOnlyInSeaStageOne) {
    PlayWorld w(World::Sea, 2, false);
    w.step();
    // Unlike the forest block above, a stage 1 flag set while sea stage 2 is played must add
    // nothing.
    w.gm->fake_Sea[0] = true;
    w.gm->find_true_inSea();
    EXPECT_EQ(count(w), 0);
}

// Sea stage 4 registers index 0 on its own, then the lowest pending of 1 to 4.
TEST(Bookkeeping, SeaStageFourMixedScan) {
    struct Case {
        std::vector<int> pending;
        int gain;
    };
    // With 0 and 2 pending both count. With 2 and 3 only 2 does, and 3 waits for another call.
    // With 0, 1 and 4 the call takes 0 and 1, and 4 waits.
    const Case cases[] = {{{0, 2}, 2}, {{2, 3}, 1}, {{0, 1, 4}, 2}, {{0}, 1}};
    for (const Case& c : cases) {
        // A new world for each case starts the total from 0, so the total equals the gain.
        PlayWorld w(World::Sea, 4, false);
        w.step();
        for (int i : c.pending) w.gm->fake_Sea4[i] = true;
        w.gm->find_true_inSea();
        EXPECT_EQ(count(w), c.gain) << c.pending.size() << " pending, first " << c.pending[0];
    }
}

// Each stage's clear writes its keys; the sea writes no reopen key.
TEST(Bookkeeping, ClearLinesAndKeysOfEveryStage) {
    struct Case {
        World world;
        int stage;
        const char* line;
        const char* key;
        int value;
    };
    // The value is 10 plus the stage in the forest and 20 plus the stage in the sea, so sea stage
    // 3 stores 23 under sea_clear[3].
    const Case cases[] = {
        {World::Forest, 1, "F1クリア", "f_clear[1]", 11}, {World::Forest, 2, "F2クリア", "f_clear[2]", 12},
        {World::Forest, 3, "F3クリア", "f_clear[3]", 13}, {World::Forest, 4, "F4クリア", "f_clear[4]", 14},
        {World::Forest, 5, "F5クリア", "f_clear[5]", 15}, {World::Sea, 1, "Sea_1クリア", "sea_clear[1]", 21},
        {World::Sea, 2, "Sea_2クリア", "sea_clear[2]", 22}, {World::Sea, 3, "Sea_3クリア", "sea_clear[3]", 23},
        {World::Sea, 4, "Sea_4クリア", "sea_clear[4]", 24}, {World::Sea, 5, "Sea_5クリア", "sea_clear[5]", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PlayWorld w(c.world, c.stage, false);
        w.step();
        auto& flags = c.world == World::Forest ? forestFlags(*w.gm, c.stage) : seaFlags(*w.gm, c.stage);
        // Four of five flags must not clear the stage. In a one-per-call stage the two calls up to
        // the clear register only two differences, yet the second one clears: the clear depends on
        // all five flags being set, not on the total.
        for (int i = 0; i < 4; ++i) flags[i] = true;
        auto call = [&] { c.world == World::Forest ? w.gm->find_true() : w.gm->find_true_inSea(); };
        call();
        EXPECT_FALSE(w.gm->Gameclear);
        EXPECT_EQ(w.key(c.key), 0);
        flags[4] = true;
        call();
        EXPECT_TRUE(w.gm->Gameclear);
        EXPECT_FALSE(w.gm->Gameplay);
        EXPECT_EQ(w.countLine(c.line), 1);
        EXPECT_EQ(w.key(c.key), c.value);
        // Whatever the forest stage, its clear also stores 10 under f_clear[0]. A key that was not
        // written reads as 0.
        EXPECT_EQ(w.key("f_clear[0]"), c.world == World::Forest ? 10 : 0);
        EXPECT_EQ(w.key("sea_clear[0]"), 0);
        // Every later call with all five set runs the clear step again.
        call();
        EXPECT_EQ(w.countLine(c.line), 2);
    }
}

TEST(Bookkeeping, DifferenceLinesOfForestStagesTwoAndThree) {
    PlayWorld w2(World::Forest, 2, false);
    w2.step();
    // The assignment replaces the whole array, so the list must keep five entries. One call is
    // enough for all five lines because these stages register everything pending at once.
    w2.gm->Fake_F2 = {true, true, true, true, true};
    w2.gm->find_true();
    for (const char* l : {"book", "broom", "窓", "Sun_f", "Apple"}) EXPECT_EQ(w2.countLine(l), 1) << l;
    PlayWorld w3(World::Forest, 3, false);
    w3.step();
    w3.gm->Fake_F3 = {true, true, true, true, true};
    w3.gm->find_true();
    for (const char* l : {"part", "birds", "pank", "wind", "sunmoon"}) EXPECT_EQ(w3.countLine(l), 1) << l;
}

TEST(Bookkeeping, EffectsOfParticularDifferences) {
    // The colour channels are compared as stored, on a scale up to 255 with alpha 1; scaling them
    // to 0 to 1 here would break the comparisons.
    const glm::vec4 orange{255, 100, 0, 1};
    {
        PlayWorld w(World::Forest, 3, false);
        w.step();
        // Index 3 comes first to show that it leaves image 0 alone; index 4 is the one that
        // colours images 0 and 1.
        w.gm->Fake_F3[3] = true;
        w.gm->find_true();
        EXPECT_NE(w.ftImage[0]->getComponent<engine::SpriteRenderer>()->color, orange);
        w.gm->Fake_F3[4] = true;
        w.gm->find_true();
        EXPECT_EQ(w.ftImage[0]->getComponent<engine::SpriteRenderer>()->color, orange);
        EXPECT_EQ(w.ftImage[1]->getComponent<engine::SpriteRenderer>()->color, orange);
    }
    {
        PlayWorld w(World::Forest, 4, false);
        w.step();
        w.gm->Fake_F4[0] = true;
        w.gm->find_true();
        EXPECT_TRUE(w.ftImage[2]->getComponent<engine::SpriteRenderer>()->isVisible());
        EXPECT_EQ(w.ftImage[2]->getComponent<engine::SpriteRenderer>()->color, orange);
        EXPECT_EQ(w.ftImage[3]->getComponent<engine::SpriteRenderer>()->color, orange);
    }
    {
        PlayWorld w(World::Sea, 1, false);
        w.step();
        w.gm->fake_Sea[4] = true;
        w.gm->find_true_inSea();
        EXPECT_EQ(w.ftImage[6]->getComponent<engine::MeshRenderer>()->material(), w.light_e);
        EXPECT_EQ(w.ftImage[5]->getComponent<engine::MeshRenderer>()->material(), w.light_e);
    }
    {
        PlayWorld w(World::Sea, 3, false);
        w.step();
        w.gm->fake_Sea3[4] = true;
        w.gm->find_true_inSea();
        EXPECT_TRUE(w.ftImage[4]->getComponent<engine::MeshRenderer>()->isVisible());
    }
    {
        PlayWorld w(World::Sea, 4, false);
        w.step();
        // Image 3 starts with a single material, so ending with three shows that the size did not
        // come from its own list.
        w.ftImage[3]->getComponent<engine::SkinnedMeshRenderer>()->setMaterials({w.plain});
        w.gm->fake_Sea4[0] = true;
        // Stage 4 takes index 0 and one more in the same call, so both effects are due after it.
        w.gm->fake_Sea4[1] = true;
        w.gm->find_true_inSea();
        // [2]'s count of materials (3) sizes the list both renderers get.
        for (int i : {2, 3}) {
            auto& mats = w.ftImage[i]->getComponent<engine::SkinnedMeshRenderer>()->materials();
            // The size must be asserted first, since the loop below would pass on an empty list
            // without checking anything.
            ASSERT_EQ(mats.size(), 3u);
            for (auto& m : mats) EXPECT_EQ(m, w.light_e);
        }
        EXPECT_EQ(w.ftImage[0]->getComponent<engine::SpriteRenderer>()->color, orange);
        EXPECT_EQ(w.ftImage[1]->getComponent<engine::SpriteRenderer>()->color, orange);
    }
}

// The counter shows a registration at the next fixed step, not in the frame of it.
TEST(Bookkeeping, CounterLabelFollowsAtTheNextFixedStep) {
    PlayWorld w(World::Forest, 2, false);
    w.step();
    // The label changes on a fixed step, and a single frame need not contain one, so two frames
    // are run before each reading.
    w.step();
    EXPECT_EQ(w.counter->text, "0/5");
    w.gm->Fake_F2[0] = true;
    w.gm->Fake_F2[2] = true;
    w.gm->find_true();
    // Both differences are already registered here, but the label still shows the old total.
    EXPECT_EQ(w.counter->text, "0/5");
    w.step();
    w.step();
    EXPECT_EQ(w.counter->text, "2/5");
}
