// The in-play buttons: the hold interlock, the Chill windows, the home panel and the speed
// switch.
#include "PlayFixture.h"

using namespace gametest;

TEST(Buttons, ZoomHeldBlocksRotation) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    w.gm->ZoomInBtn_On();
    w.gm->R_roop_On();
    EXPECT_TRUE(w.spinF->zoomin && w.spinT->zoomin);
    EXPECT_FALSE(w.spinF->r_roop || w.spinT->r_roop) << "no rotation while a zoom is held";
    w.gm->R_roop_up();
    EXPECT_FALSE(stateOf(*w.gm, "nozoom").get<bool>());
    EXPECT_FALSE(stateOf(*w.gm, "nosride").get<bool>());
    EXPECT_TRUE(stateOf(*w.gm, "nospin").get<bool>());
    EXPECT_TRUE(w.spinF->zoomin) << "zoom-in goes on";
    w.gm->ZoomInBtn_up();
    EXPECT_FALSE(w.spinF->zoomin || w.spinT->zoomin);
}

TEST(Buttons, RotationHeldBlocksZoom) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    w.gm->L_roop_On();
    w.gm->ZoomOutBtn_On();
    EXPECT_TRUE(w.spinF->l_roop && w.spinT->l_roop);
    EXPECT_FALSE(w.spinF->zoomout || w.spinT->zoomout);
    w.gm->ZoomOutBtn_up();
    EXPECT_TRUE(w.spinF->l_roop) << "rotation keeps running";
    EXPECT_TRUE(stateOf(*w.gm, "nozoom").get<bool>());
    // Two zoom buttons do not lock each other out.
    w.gm->L_roop_up();
    w.gm->ZoomInBtn_On();
    w.gm->ZoomOutBtn_On();
    EXPECT_TRUE(w.spinF->zoomin && w.spinF->zoomout);
}

// While a hold button is down the sideways swipe flags of both pan cameras are cleared
// every frame; the vertical ones are left alone.
TEST(Buttons, HeldButtonCancelsSidewaysSwipes) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    w.gm->ZoomInBtn_On();
    for (boxmove* m : {w.moveF, w.moveT}) m->right = m->left = m->top = true;
    w.step();
    for (boxmove* m : {w.moveF, w.moveT}) {
        EXPECT_FALSE(m->right || m->left);
        EXPECT_TRUE(m->top);
    }
    w.gm->ZoomInBtn_up();
    w.moveF->right = true;
    w.step();
    EXPECT_TRUE(w.moveF->right);
}

// The first btn_up to fire clears chill, whatever later Chill calls are pending.
TEST(Buttons, ChillWindows) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    w.gm->Chill();
    EXPECT_TRUE(w.moveF->chill && w.moveT->chill);
    w.runFor(0.5);
    w.gm->Chill();
    w.runFor(0.05);
    EXPECT_TRUE(w.moveF->chill);
    w.runFor(0.1);
    EXPECT_FALSE(w.moveF->chill || w.moveT->chill) << "0.6 s after the first Chill, 0.1 s after the second";
    w.runFor(0.6);
    EXPECT_FALSE(w.moveF->chill);
}

TEST(Buttons, HomePanelToggleAndItsOpenDelay) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    auto open = [&] { return stateOf(*w.gm, "open").get<bool>(); };
    w.gm->Homebackopen_btn();
    EXPECT_FALSE(open()) << "open only 0.1 s after the panel starts to move";
    w.runFor(0.05);
    w.gm->Homebackopen_btn();  // inside the 0.1 s: opens again
    w.runFor(0.2);
    EXPECT_TRUE(open());
    w.runFor(1.0);
    EXPECT_EQ(w.images[3]->transform().position(), w.movePosi[2]->transform().position());
    w.gm->Homebackopen_btn();  // now it closes
    EXPECT_FALSE(open());
    w.runFor(1.1);
    EXPECT_EQ(w.images[3]->transform().position(), w.movePosi[3]->transform().position());
    EXPECT_FALSE(open());
}

TEST(Buttons, PanelSlideAndSpeedSwitch) {
    PlayWorld w(World::Forest, 1, false);
    w.startPlay();
    w.gm->Hide_btn();
    EXPECT_FALSE(w.images[0]->activeSelf());
    EXPECT_TRUE(w.images[1]->activeSelf());
    EXPECT_TRUE(w.moveF->chill);
    w.runFor(1.1);
    EXPECT_EQ(w.btns[5]->transform().position(), w.movePosi[0]->transform().position());
    w.gm->Hideback_btn();
    EXPECT_TRUE(w.images[0]->activeSelf());
    EXPECT_FALSE(w.images[1]->activeSelf());

    w.gm->Camera_Speed_half();
    EXPECT_TRUE(w.gm->camera_S);
    EXPECT_FALSE(w.images[4]->activeSelf());
    EXPECT_TRUE(w.images[5]->activeSelf());
    w.gm->Camera_Speed_one();
    EXPECT_FALSE(w.gm->camera_S);
    EXPECT_TRUE(w.images[4]->activeSelf());
    EXPECT_FALSE(w.images[5]->activeSelf());
}

// A zoom pressed during the intro takes effect once GameStart enables the rigs.
TEST(Buttons, ZoomPressedDuringIntro) {
    PlayWorld w(World::Forest, 1, false);
    w.step();
    w.gm->ZoomInBtn_On();
    w.runFor(1.0);
    EXPECT_FALSE(w.spinF->started());
    w.startPlay();
    w.step();
    EXPECT_LT(w.spinF->C_size, w.gm->C_start_p);
}
