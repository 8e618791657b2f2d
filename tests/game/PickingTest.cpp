// Tap picking in both worlds and views: guards, ray length, tags, keyword matching, scan
// order, counterparts, and two pickers handling one release in the same frame.
#include "PlayFixture.h"

using namespace gametest;

namespace {
constexpr glm::vec3 kFakeSpot{0, 0, 0};     // in front of the fake view's camera, 10 away
constexpr glm::vec3 kTrueSpot{1000, 0, 0};  // the same screen point in the true view

bool colliderOn(const engine::GameObject& o) { return o.getComponent<engine::BoxCollider>()->enabled(); }
}  // namespace

TEST(Picking, ForestFakeTapFindsTheDifferenceInBothViews) {
    PlayWorld w(World::Forest, 1);
    w.startPlay();
    auto& fake = w.pickable("old axe", "Fake", kFakeSpot);
    auto& other = w.pickable("axe(True)", "True", kTrueSpot + glm::vec3(0, 5, 0));
    w.moveF->T_forest1[0] = engine::Ref<engine::GameObject>(&other);
    w.tap();
    EXPECT_EQ(w.countLine("old axeはFake"), 1);
    EXPECT_FALSE(colliderOn(fake));
    EXPECT_TRUE(allMaterials(fake, w.light_e));
    EXPECT_EQ(bits(w.gm->Fake_F), "10000");
    EXPECT_EQ(w.lit(World::Forest, 1), "10000");
    EXPECT_EQ(w.countLine("ono"), 1) << "find_true registered it";
    EXPECT_TRUE(allMaterials(other, w.light_e));
    EXPECT_FALSE(colliderOn(other));
    // The found object no longer stops rays: a second tap reaches nothing.
    w.runFor(0.6);
    w.tap();
    EXPECT_EQ(w.countLine("old axeはFake"), 1);
}

// Each picker's guards: which conditions block a release from picking.
TEST(Picking, Guards) {
    struct Case {
        const char* what;
        World world;
        bool trueView;
        bool play;    // past the intro
        bool chill;   // chill set on the fake view's pan camera
        bool picked;
    };
    const Case cases[] = {
        {"forest fake during play", World::Forest, false, true, false, true},
        {"forest fake with chill", World::Forest, false, true, true, false},
        {"forest fake in the intro (boxmove disabled)", World::Forest, false, false, false, false},
        {"forest true during play", World::Forest, true, true, false, true},
        {"forest true with the fake camera's chill", World::Forest, true, true, true, false},
        {"forest true in the intro", World::Forest, true, false, false, false},
        {"sea fake in the intro", World::Sea, false, false, false, true},
        {"sea fake with chill", World::Sea, false, true, true, true},
        {"sea true in the intro", World::Sea, true, false, false, true},
        {"sea true with chill", World::Sea, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayWorld w(c.world, 1);
        c.play ? w.startPlay() : w.step();
        const char* tag = c.trueView ? "True" : "Fake";
        auto& o = w.pickable("star gull", tag, c.trueView ? kTrueSpot : kFakeSpot);
        w.moveF->chill = c.chill;
        w.tap();
        EXPECT_EQ(w.countLine(std::string("star gullは") + tag), c.picked ? 1 : 0);
        EXPECT_EQ(colliderOn(o), !c.picked);
    }
}

TEST(Picking, OnlyTheReleasePicks) {
    PlayWorld w(World::Sea, 1);
    w.step();
    w.pickable("cloud", "Fake", kFakeSpot);
    w.press(kCentre);
    w.frames(3);
    EXPECT_FALSE(w.gm->fake_Sea[0]);
    w.release(kCentre);
    EXPECT_TRUE(w.gm->fake_Sea[0]);
}

// The forest pickers reach 100 units, the sea pickers 1000.
TEST(Picking, RayLength) {
    struct Case {
        World world;
        float z;  // the camera stands at z = -10
        bool picked;
    };
    const Case cases[] = {{World::Forest, 85, true},  {World::Forest, 95, false}, {World::Sea, 95, true},
                          {World::Sea, 985, true},    {World::Sea, 995, false}};
    for (const Case& c : cases) {
        for (bool trueView : {false, true}) {
            SCOPED_TRACE((c.world == World::Forest ? "forest z " : "sea z ") + std::to_string(c.z) +
                         (trueView ? " true" : " fake"));
            PlayWorld w(c.world, 1);
            w.startPlay();
            auto& o = w.pickable("far", trueView ? "True" : "Fake", (trueView ? kTrueSpot : kFakeSpot) + glm::vec3(0, 0, c.z));
            w.tap();
            EXPECT_EQ(colliderOn(o), !c.picked);
        }
    }
}

TEST(Picking, WrongTagOrNoKeyword) {
    PlayWorld w(World::Forest, 1);
    w.startPlay();
    auto& wrong = w.pickable("axe", "True", kFakeSpot);  // a true-view tag in the fake view
    w.tap();
    EXPECT_EQ(w.countLine("axeはFake"), 0);
    EXPECT_TRUE(colliderOn(wrong));
    EXPECT_FALSE(allMaterials(wrong, w.light_e));

    w.s.destroy(wrong);
    auto& plain = w.pickable("rock", "Fake", kFakeSpot);
    w.runFor(0.6);
    w.tap();
    EXPECT_EQ(w.countLine("rockはFake"), 1);
    EXPECT_FALSE(colliderOn(plain));
    EXPECT_TRUE(allMaterials(plain, w.light_e));
    EXPECT_EQ(bits(w.gm->Fake_F) + bits(w.gm->Fake_F2), "0000000000");
    EXPECT_EQ(w.countLine("FT_forest発見", engine::LogKind::Event), 0);
}

// Matching is by exact, case-sensitive substring; how many matches one tap acts on
// depends on the picker.
TEST(Picking, KeywordMatching) {
    struct Case {
        World world;
        bool trueView;
        const char* name;
        std::array<const char*, 5> flags;  // per stage
    };
    const Case cases[] = {
        // boxmove: every match, several indices of one stage included.
        {World::Forest, false, "axe banana", {"11000", "00000", "00000", "00000", "00000"}},
        {World::Forest, false, "an old broom stick", {"00000", "01000", "00000", "00000", "00000"}},
        {World::Forest, false, "axe and broom", {"10000", "01000", "00000", "00000", "00000"}},
        {World::Forest, false, "Broom", {"00000", "00000", "00000", "00000", "00000"}},
        // True_Camera: first match per stage.
        {World::Forest, true, "axe mushroom", {"10000", "00000", "00000", "00000", "00000"}},
        {World::Forest, true, "axe and broom", {"10000", "01000", "00000", "00000", "00000"}},
        {World::Forest, true, "bigSun", {"00000", "00010", "00000", "00000", "00000"}},
        {World::Forest, true, "sun and Sun", {"00000", "00010", "00001", "00000", "00000"}},
        {World::Forest, true, "noface", {"00000", "00000", "00000", "00000", "01000"}},
        {World::Forest, false, "Face", {"00000", "00000", "00000", "00000", "01000"}},
        // Sea pickers: first match per stage; suffixes are part of the keyword.
        {World::Sea, true, "icon_anchor(True)", {"00000", "00000", "00000", "00000", "00000"}},
        {World::Sea, true, "icon_anchor(true)", {"00000", "00000", "00000", "01000", "00000"}},
        {World::Sea, false, "boy-beach_Rig", {"00000", "00000", "00000", "10000", "00000"}},
        {World::Sea, false, "cloud star", {"10000", "00000", "00000", "00000", "00000"}},
        {World::Sea, false, "buoy(True)", {"00000", "00000", "00000", "00000", "00000"}},
        {World::Sea, true, "box-traingle(True)", {"00000", "00000", "10000", "00000", "00000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.trueView ? " (true view)" : " (fake view)"));
        PlayWorld w(c.world, 1);
        w.startPlay();
        w.pickable(c.name, c.trueView ? "True" : "Fake", c.trueView ? kTrueSpot : kFakeSpot);
        w.tap();
        GameManager& g = *w.gm;
        const std::vector<bool>* f[5];
        if (c.world == World::Forest) {
            f[0] = &g.Fake_F, f[1] = &g.Fake_F2, f[2] = &g.Fake_F3, f[3] = &g.Fake_F4, f[4] = &g.Fake_F5;
        } else {
            f[0] = &g.fake_Sea, f[1] = &g.fake_Sea2, f[2] = &g.fake_Sea3, f[3] = &g.fake_Sea4, f[4] = &g.fake_Sea5;
        }
        for (int st = 0; st < 5; ++st) {
            EXPECT_EQ(bits(*f[st]), c.flags[st]) << "stage " << st + 1;
            EXPECT_EQ(w.lit(c.world, st + 1), c.flags[st]) << "markers of stage " << st + 1;
        }
    }
}

TEST(Picking, BoxmoveCallsFindTrueOncePerMatch) {
    PlayWorld w(World::Forest, 1);
    w.startPlay();
    w.pickable("axe banana broom", "Fake", kFakeSpot);
    w.tap();
    EXPECT_EQ(w.countLine("FT_forest発見", engine::LogKind::Event), 3);
}

// The true view's forest picker disables its counterpart's collider in stage 1 only; the
// others do it in every stage. Short arrays and empty slots only skip the counterpart.
TEST(Picking, Counterparts) {
    struct Case {
        World world;
        bool trueView;
        const char* name;
        int stage;
        bool colliderOff;
    };
    const Case cases[] = {
        {World::Forest, true, "axe", 1, true},         {World::Forest, true, "broom", 2, false},
        {World::Forest, false, "broom", 2, true},      {World::Sea, false, "guitar(Fake)", 3, true},
        {World::Sea, true, "guitar(True)", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld w(c.world, c.stage);
        w.startPlay();
        w.pickable(c.name, c.trueView ? "True" : "Fake", c.trueView ? kTrueSpot : kFakeSpot);
        auto& other = w.pickable("counterpart", c.trueView ? "Fake" : "True", glm::vec3(500, 0, 0));
        engine::Ref<engine::GameObject> ref(&other);
        int idx = c.world == World::Forest ? (c.stage == 1 ? 0 : 1) : 2;
        // Only the pickers of the case's world exist: take the array from the one that does.
        using Slots = std::vector<engine::Ref<engine::GameObject>>;
        Slots* arrays[5] = {};
        if (c.world == World::Forest && !c.trueView) {
            Slots* a[5] = {&w.moveF->T_forest1, &w.moveF->T_forest2, &w.moveF->T_forest3, &w.moveF->T_forest4, &w.moveF->T_forest5};
            std::copy(a, a + 5, arrays);
        } else if (c.world == World::Forest) {
            Slots* a[5] = {&w.trueCam->F_forest1, &w.trueCam->F_forest2, &w.trueCam->F_forest3, &w.trueCam->F_forest4, &w.trueCam->F_forest5};
            std::copy(a, a + 5, arrays);
        } else if (!c.trueView) {
            Slots* a[5] = {&w.seaF->T_sea, &w.seaF->T_sea2, &w.seaF->T_sea3, &w.seaF->T_sea4, &w.seaF->T_sea5};
            std::copy(a, a + 5, arrays);
        } else {
            Slots* a[5] = {&w.seaT->F_sea, &w.seaT->F_sea2, &w.seaT->F_sea3, &w.seaT->F_sea4, &w.seaT->F_sea5};
            std::copy(a, a + 5, arrays);
        }
        (*arrays[c.stage - 1])[idx] = ref;
        w.tap();
        EXPECT_TRUE(allMaterials(other, w.light_e));
        EXPECT_EQ(!colliderOn(other), c.colliderOff);
    }
    // A short counterpart array: still found, nothing else painted.
    PlayWorld w(World::Forest, 2);
    w.startPlay();
    w.trueCam->F_forest2.resize(1);
    w.pickable("broom", "True", kTrueSpot);
    w.tap();
    EXPECT_TRUE(w.gm->Fake_F2[1]);
    EXPECT_EQ(w.countLine("broom", engine::LogKind::Log), 1);
}

// A forest difference found through the true view leaves the fake view's object
// pickable: a later tap there repeats the pick, and it is counted once.
TEST(Picking, RepeatPickOfAStageTwoDifferenceCountsOnce) {
    PlayWorld w(World::Forest, 2);
    w.startPlay();
    w.camF->orthographicSize = kViewSize;  // the intro zoomed it out
    auto& fake = w.pickable("broom(Fake)", "Fake", kFakeSpot + glm::vec3(0, 5, 0));
    auto& t = w.pickable("broom(True)", "True", kTrueSpot);
    w.trueCam->F_forest2[1] = engine::Ref<engine::GameObject>(&fake);
    w.tap();
    EXPECT_TRUE(colliderOn(fake));
    w.runFor(0.6);
    w.s.destroy(t);
    w.tap(PlayWorld::screenOf({0, 5}));
    EXPECT_EQ(w.countLine("broom(Fake)はFake"), 1);
    EXPECT_EQ(w.countLine("broom"), 1) << "registered once";
    w.step();
    w.step();
    EXPECT_EQ(w.counter->text, "1/5");
}

// Both pickers of a world handle one release in the same frame. Every cast of a frame
// sees the colliders as they stood when the frame's scripts began, so the picker that
// runs second still hits the object the first one just disabled, never what lies behind.
class SameFramePickers : public ::testing::TestWithParam<bool> {};

TEST_P(SameFramePickers, ForestFakeAndTrueViews) {
    PlayWorld w(World::Forest, 1, true, GetParam());
    w.startPlay();
    auto& fake = w.pickable("axe(F)", "Fake", kFakeSpot);
    auto& behindFake = w.pickable("pigeon(F)", "Fake", kFakeSpot + glm::vec3(0, 0, 5));
    auto& t = w.pickable("axe(T)", "True", kTrueSpot);
    auto& behindTrue = w.pickable("pigeon(T)", "True", kTrueSpot + glm::vec3(0, 0, 5));
    w.moveF->T_forest1[0] = engine::Ref<engine::GameObject>(&t);
    w.trueCam->F_forest1[0] = engine::Ref<engine::GameObject>(&fake);
    w.tap();
    EXPECT_EQ(w.countLine("axe(F)はFake"), 1);
    EXPECT_EQ(w.countLine("axe(T)はTrue"), 1);
    EXPECT_EQ(bits(w.gm->Fake_F), "10000");
    EXPECT_TRUE(colliderOn(behindFake));
    EXPECT_TRUE(colliderOn(behindTrue));
    EXPECT_EQ(w.countLine("ono"), 1);
}

TEST_P(SameFramePickers, SeaBoxmoveAndSeaRaycastOnTheSameFakeHit) {
    PlayWorld w(World::Sea, 1, true, GetParam());
    w.startPlay();
    w.pickable("cloud", "Fake", kFakeSpot);
    auto& behind = w.pickable("gull", "Fake", kFakeSpot + glm::vec3(0, 0, 5));
    w.tap();
    EXPECT_EQ(w.countLine("cloudはFake"), 2) << "boxmove on \"Main Camera\" and SeaRaycast";
    EXPECT_EQ(w.countLine("gullはFake"), 0);
    EXPECT_EQ(bits(w.gm->fake_Sea), "10000");
    EXPECT_TRUE(colliderOn(behind));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, SameFramePickers, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PickersFirst" : "PanCamerasFirst"; });
