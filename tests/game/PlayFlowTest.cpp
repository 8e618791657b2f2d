// The life of a stage: intro, play, clear sequence, the advance, the home button, reset
// and the app's pause and quit hooks.
#include "PlayFixture.h"

using namespace gametest;

TEST(PlayFlow, IntroHoldsTheCamerasForFourSeconds) {
    PlayWorld w(World::Forest, 1, false);
    w.step();
    EXPECT_FALSE(w.moveF->enabled());
    EXPECT_FALSE(w.moveT->enabled());
    EXPECT_FALSE(w.spinF->enabled());
    EXPECT_FALSE(w.spinT->enabled());
    EXPECT_EQ(w.countLine("プレイシーン開始", engine::LogKind::Event), 1);
    w.runFor(3.9);
    EXPECT_FALSE(w.gm->Gameplay);
    EXPECT_FALSE(w.images[2]->activeSelf());
    w.runFor(0.2);
    EXPECT_TRUE(w.gm->Gameplay);
    EXPECT_EQ(w.countLine("スタート"), 1);
    EXPECT_TRUE(w.moveF->enabled() && w.moveT->enabled() && w.spinF->enabled() && w.spinT->enabled());
    EXPECT_TRUE(w.images[2]->activeSelf());
    EXPECT_TRUE(w.e.tweens().moving(w.btns[5]->transform()));
    w.runFor(1.1);
    EXPECT_EQ(w.btns[5]->transform().position(), w.movePosi[1]->transform().position());
}

// 2.3 size units per second of fixed-step time until c_size reaches C_start_p; both views
// grow by the same amounts.
TEST(PlayFlow, IntroZoomOutRateAndStop) {
    PlayWorld w(World::Forest, 1, false);
    w.camT->orthographicSize = 4;
    w.gm->C_start_p = 11;
    w.runFor(0.2);  // 10 fixed steps
    EXPECT_NEAR(w.camF->orthographicSize, 10 + 2.3 * 0.2, 1e-3);
    EXPECT_NEAR(w.camT->orthographicSize, 4 + 2.3 * 0.2, 1e-3);
    w.runFor(1.0);
    // It stops within one step's increment past C_start_p.
    EXPECT_GE(w.camF->orthographicSize, 11);
    EXPECT_LT(w.camF->orthographicSize, 11 + 2.3f * 0.02f + 1e-4f);
    EXPECT_NEAR(w.camT->orthographicSize - w.camF->orthographicSize, -6, 1e-3);
}

// After the clear both zoom-outs run: 8.3 units a second from the player's sizes.
TEST(PlayFlow, ClearZoomOutRate) {
    PlayWorld w(World::Forest, 2, false);
    w.startPlay();
    w.camF->orthographicSize = 10;
    w.camT->orthographicSize = 12;
    w.gm->Fake_F2 = {true, true, true, true, true};
    w.gm->find_true();
    w.runFor(1.0);
    EXPECT_NEAR(w.camF->orthographicSize, 10 + 8.3, 0.2);
    EXPECT_NEAR(w.camT->orthographicSize, 12 + 8.3, 0.2);
    w.runFor(1.0);  // (25 - 10) / 8.3 is about 1.8 s
    EXPECT_GE(w.camF->orthographicSize, 25);
    EXPECT_LT(w.camF->orthographicSize, 25 + 8.3f * 0.02f + 1e-4f);
}

TEST(PlayFlow, ClearSequence) {
    PlayWorld w(World::Forest, 2, false);
    w.startPlay();
    w.gm->Fake_F2 = {true, true, true, true, true};
    w.gm->find_true();
    for (int i : {0, 1, 2, 3, 4, 6}) EXPECT_FALSE(w.btns[i]->activeSelf()) << i;
    EXPECT_TRUE(w.btns[5]->activeSelf());
    EXPECT_FALSE(w.images[2]->activeSelf());
    w.runFor(0.6);
    EXPECT_EQ(w.images[3]->transform().position(), w.movePosi[3]->transform().position());
    EXPECT_EQ(w.btns[5]->transform().position(), w.movePosi[4]->transform().position());
    w.runFor(3.35);
    EXPECT_FALSE(w.white->enabled());
    w.runFor(0.1);
    EXPECT_TRUE(w.white->enabled()) << "W_out 4 s after the clear";
    w.runFor(3.4);
    EXPECT_EQ(w.countLine("Back"), 0);
    w.runFor(0.1);
    EXPECT_EQ(w.countLine("Back"), 1) << "Back_Testhome 7.5 s after the clear";
    EXPECT_EQ(w.key("stage[3]"), 3);
    EXPECT_EQ(w.e.scene().find("GameManager"), nullptr) << "the forest scene was loaded anew";
    EXPECT_EQ(w.e.activeSceneName(), kForest);
}

// The advance writes the next stage key, zeroes the ones up to this stage, and reloads
// the same scene; after stage 5 it leaves for the select screen with the reopen keys.
TEST(PlayFlow, AdvanceKeys) {
    struct Case {
        World world;
        int stage;
        const char* scene;
        std::array<int, 5> stageKeys;
        int forestReopen, seaReopen;
    };
    const Case cases[] = {
        {World::Forest, 1, kForest, {0, 2, 0, 0, 0}, 99, 99},
        {World::Forest, 2, kForest, {0, 0, 3, 0, 0}, 99, 99},
        {World::Forest, 3, kForest, {0, 0, 0, 4, 7}, 99, 99},
        {World::Sea, 4, kSea, {0, 0, 0, 0, 5}, 99, 99},
        {World::Forest, 5, kSelect, {0, 0, 0, 0, 5}, 10, 0},
        {World::Sea, 5, kSelect, {0, 0, 0, 0, 5}, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.world == World::Forest ? "forest " : "sea ") + std::to_string(c.stage));
        PlayWorld w(c.world, c.stage, false);
        if (c.stage == 3) w.e.prefs().setInt("stage[5]", 7);  // keys above n + 1 are left alone
        w.e.prefs().setInt("f_clear[0]", 99);
        w.e.prefs().setInt("sea_clear[0]", 99);
        w.step();
        w.gm->Back_Testhome();
        w.step();
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(w.key("stage[" + std::to_string(n) + "]"), c.stageKeys[n - 1]) << n;
        EXPECT_EQ(w.key("f_clear[0]"), c.forestReopen);
        EXPECT_EQ(w.key("sea_clear[0]"), c.seaReopen);
        EXPECT_EQ(w.e.activeSceneName(), c.scene);
        EXPECT_EQ(w.e.scene().find("GameManager"), nullptr) << "the scene was loaded anew";
    }
}

TEST(PlayFlow, AdvanceWithNoStageKeyDoesNothing) {
    PlayWorld w(World::Forest, 0, false);
    w.step();
    w.gm->Back_Testhome();
    w.step();
    EXPECT_EQ(w.countLine("Back"), 1);
    EXPECT_NE(w.e.scene().find("GameManager"), nullptr);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(w.key("stage[" + std::to_string(n) + "]"), 0);
}

// A pause resets both reopen keys and saves; the home button afterwards still opens the
// world's list.
TEST(PlayFlow, PauseThenHomeButton) {
    struct Case {
        World world;
        int forest, sea;
        const char* line;
    };
    for (const Case& c : {Case{World::Forest, 10, 0, "ホーム→森選択"}, Case{World::Sea, 0, 20, "ホーム→海選択"}}) {
        PlayWorld w(c.world, 1, false);
        w.e.prefs().setInt("f_clear[0]", 10);
        w.e.prefs().setInt("sea_clear[0]", 20);
        w.step();
        w.e.requestPause(true);
        w.step();
        EXPECT_EQ(w.countLine("プレイシーンで終了"), 1);
        EXPECT_EQ(w.key("f_clear[0]"), 0);
        EXPECT_EQ(w.key("sea_clear[0]"), 0);
        EXPECT_FALSE(w.e.prefs().dirty()) << "the pause hook saves";
        w.e.requestPause(false);
        w.step();
        EXPECT_EQ(w.countLine("プレイシーンで終了"), 2) << "resume runs the hook too";

        w.gm->Homeback_btn();  // during the intro
        EXPECT_TRUE(w.moveF->chill && w.moveT->chill);
        EXPECT_EQ(w.countLine("ホーム画面に戻る+見つかったFakeを保存"), 1);
        EXPECT_EQ(w.countLine(c.line), 1);
        EXPECT_EQ(w.key("f_clear[0]"), c.forest);
        EXPECT_EQ(w.key("sea_clear[0]"), c.sea);
        w.step();
        EXPECT_EQ(w.e.activeSceneName(), kSelect);
    }
}

TEST(PlayFlow, QuitHookOnlyLogs) {
    PlayWorld w(World::Forest, 1, false);
    w.e.prefs().setInt("f_clear[0]", 10);
    w.step();
    w.e.requestQuit();
    w.step();
    EXPECT_EQ(w.countLine("アプリ終了"), 1);
    EXPECT_EQ(w.key("f_clear[0]"), 10);
}

TEST(PlayFlow, ResetOnlyDuringPlay) {
    PlayWorld w(World::Forest, 1, false);
    w.step();
    w.gm->Reset();
    EXPECT_FALSE(w.spinF->reset);
    EXPECT_EQ(w.countLine("リセット"), 0);
    w.startPlay();
    w.moveF->limit = 3;
    w.moveT->limit_ud = -2;
    w.moveF->transform().setLocalPosition({1, 2, 0});
    w.spinF->effect_s = true;
    w.gm->Reset();
    EXPECT_TRUE(w.spinF->reset && w.spinT->reset);
    EXPECT_EQ(w.moveF->limit, 0);
    EXPECT_EQ(w.moveT->limit_ud, 0);
    EXPECT_EQ(w.moveF->transform().localPosition(), glm::vec3(0));
    EXPECT_FALSE(w.spinF->effect_s);
    EXPECT_TRUE(w.moveF->chill && w.moveT->chill);
    EXPECT_EQ(w.countLine("リセットボタン", engine::LogKind::Event), 1);
    // After the clear it does nothing.
    w.gm->Clear();
    w.gm->Reset();
    EXPECT_EQ(w.countLine("リセット"), 1);
}

// A Clear during the intro does not cancel GameStart: play and clear are then both set and
// only the clear zoom-out runs.
TEST(PlayFlow, ClearBeforeGameStart) {
    PlayWorld w(World::Forest, 1, false);
    w.step();
    w.gm->Clear();
    w.startPlay();
    EXPECT_TRUE(w.gm->Gameplay && w.gm->Gameclear);
}
