// Pointer handling: hit testing, button press/release/click, the pointer-over flag, and
// when handlers run relative to the frame's scripts.
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace uitest;

namespace {

// Feeds pointer moves and presses into a running scene, then reads what happened from a probe's
// journal and from Input. ButtonScene supplies two buttons at known screen points, with A bound to
// the probe for press, release and click and B unbound. Single events go through pointerFrame; two
// events in one frame are entered by hand, with beginFrame first, then setPointer for each, then
// frame. The tests start with hit testing, go on to the button rules that rest on it, and end with
// which presses the scripts may read.
struct ButtonScene {
    uitest::UiRun e{screen(1920, 1080)};
    GameObject& canvas = makeCanvas(e);
    GameObject& probeObject = e.scene().createObject("Probe");
    UiProbe& probe = probeObject.addComponent<UiProbe>();
    Button& a = makeButton(e, "A", canvas, {-300, 0}, {200, 100});
    Button& b = makeButton(e, "B", canvas, {300, 0}, {200, 100});
    // On the 1920 by 1080 screen this is (660, 540), and B's centre is (1260, 540). Both are read
    // once, so they stay put even if a test later hides or destroys the button.
    glm::vec2 atA = centerOf(a.gameObject());
    glm::vec2 atB = centerOf(b.gameObject());
    // Clear of both buttons: A covers x 560 to 760, B covers 1160 to 1360, and both lie between y
    // 490 and 590.
    glm::vec2 nowhere{50, 50};

    ButtonScene() {
        a.onPointerDown.push_back(bind(probeObject, "Down"));
        a.onPointerUp.push_back(bind(probeObject, "Up"));
        a.onClick.push_back(bind(probeObject, "Click"));
        // Runs one frame before any input, so the tests start from a scene that is already going.
        e.frame(kFrame);
    }
    const std::vector<std::string>& journal() const { return probe.journal; }
};

using Journal = std::vector<std::string>;

}  // namespace

TEST(UiHitTest, FrontMostActiveControlTakesThePointer) {
    uitest::UiRun e(screen(1920, 1080));
    auto& low = makeCanvas(e, "Low", 0);
    auto& high = makeCanvas(e, "High", 5);
    auto& back = makeImage(e, "Back", low, {0, 0}, {400, 400});
    auto& front = makeImage(e, "Front", low, {0, 0}, {200, 200});
    auto& child = makeImage(e, "Child", back, {150, 0}, {50, 50});  // drawn over Back, under Front
    auto& label = makeControl(e, "Label", low, {0, 0}, {400, 400});
    label.addComponent<Text>();  // texts do not take the pointer by default
    // The canvas made first but sorted higher draws over the other, whatever the scene order.
    auto& overlay = makeImage(e, "Overlay", high, {-300, 0}, {100, 100});
    // Made after Overlay and at the same place, so creation order alone would put it in front;
    // High's sort order of 5 against Low's 0 keeps Overlay on top.
    auto& underOverlay = makeImage(e, "UnderOverlay", low, {-300, 0}, {100, 100});

    // Back to front: a control, then everything under it, then its next sibling, one canvas after
    // the other. That is why Child comes before Front although it was made later.
    std::vector<std::string> order;
    for (auto* rt : e.ui().controlsInDrawOrder()) order.push_back(rt->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Low", "Back", "Child", "Front", "Label", "UnderOverlay", "High",
                                               "Overlay"}));

    auto hitName = [&](glm::vec2 p) {
        // hitTest gives null where nothing takes the pointer; "none" keeps such points comparable
        // by name.
        auto* rt = e.ui().hitTest(p);
        return rt ? rt->gameObject().name() : std::string("none");
    };
    // Front covers x 860 to 1060 over Back's 760 to 1160, and Child covers 1085 to 1135. So 1110
    // lands on Child, while (1140, 720) is inside Back alone. Label covers the same square in
    // front of them all and is passed over, as it does not take the pointer.
    EXPECT_EQ(hitName({960, 540}), "Front");
    EXPECT_EQ(hitName({960 + 150, 540}), "Child");
    EXPECT_EQ(hitName({960 + 180, 540 + 180}), "Back");
    EXPECT_EQ(hitName({960 - 300, 540}), "Overlay");
    EXPECT_EQ(hitName({5, 5}), "none");

    // From here on, each step takes the present winner out of play and looks at what the pointer
    // finds behind it.
    front.setActive(false);
    EXPECT_EQ(hitName({960, 540}), "Back");
    // The flag holds for Back alone: unlike setActive, it does not reach the child, which still
    // takes the pointer.
    back.getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(hitName({960, 540}), "none");
    EXPECT_EQ(hitName({960 + 150, 540}), "Child");
    back.setActive(false);  // takes its child with it
    EXPECT_EQ(hitName({960 + 150, 540}), "none");
    overlay.getComponent<Image>()->setEnabled(false);
    EXPECT_EQ(hitName({960 - 300, 540}), "UnderOverlay");
    high.getComponent<Canvas>()->setEnabled(false);
    // Label has been in front of the centre all along; the flag is the one thing that kept it from
    // being hit.
    label.getComponent<Text>()->raycastTarget = true;
    EXPECT_EQ(hitName({960, 540}), "Label");
    (void)child;
    (void)underOverlay;
}

TEST(UiHitTest, ControlCenterByPathOrUniqueName) {
    uitest::UiRun e(screen(1920, 1080));
    auto& canvas = makeCanvas(e);
    auto& panel = makeControl(e, "Panel", canvas, {100, 0}, {400, 200});
    makeImage(e, "Ok", panel, {0, 50}, {100, 50});
    makeImage(e, "Twin", canvas, {-500, 0}, {10, 10});
    auto& twin2 = makeImage(e, "Twin", panel, {0, -50}, {10, 10});
    auto& off = makeImage(e, "Off", canvas, {0, 0}, {10, 10});
    off.setActive(false);

    // The offsets add up from the screen's centre: 960 + 100 + 0 across and 540 + 0 + 50 for y.
    EXPECT_EQ(e.ui().controlCenter("Ok"), glm::vec2(1060, 590));
    EXPECT_EQ(e.ui().controlCenter("Canvas/Panel/Ok"), glm::vec2(1060, 590));
    EXPECT_EQ(e.ui().controlCenter("Twin"), std::nullopt);  // ambiguous
    EXPECT_EQ(e.ui().controlCenter("Canvas/Panel/Twin"), glm::vec2(1060, 490));
    // An inactive control gives the same empty answer as a name that does not exist.
    EXPECT_EQ(e.ui().controlCenter("Off"), std::nullopt);
    EXPECT_EQ(e.ui().controlCenter("Nothing"), std::nullopt);
    // Inactive controls do not count towards the ambiguity, so the bare name now means the other
    // Twin, at 960 - 500 = 460.
    twin2.setActive(false);
    EXPECT_EQ(e.ui().controlCenter("Twin"), glm::vec2(460, 540));
}

TEST(UiButton, ClickIsSeenByUpdateInTheSameFrame) {
    ButtonScene s;
    pointerFrame(s.e, true, s.atA);
    // The press alone is no click, though that frame's Update already sees the pointer over a
    // control.
    EXPECT_EQ(s.probe.clicks, 0);
    EXPECT_EQ(s.probe.clicksSeenByUpdate, 0);
    EXPECT_TRUE(s.probe.overSeenByUpdate);
    pointerFrame(s.e, false, s.atA);
    EXPECT_EQ(s.probe.clicks, 1);
    EXPECT_EQ(s.probe.clicksSeenByUpdate, 1);  // the event system ran before Update
}

TEST(UiButton, PressAndReleaseBindingsServeHoldButtons) {
    ButtonScene s;
    int listened = 0;
    s.a.clickListeners.push_back([&] {
        ++listened;
        // Written into the same journal as the bindings, so the order between them shows.
        s.probe.journal.push_back("listener");
    });
    pointerFrame(s.e, true, s.atA);
    EXPECT_EQ(s.journal(), (Journal{"Down"}));
    for (int i = 0; i < 10; ++i) pointerFrame(s.e, true, s.atA);  // held: nothing more
    EXPECT_EQ(s.journal(), (Journal{"Down"}));
    pointerFrame(s.e, false, s.atA);
    // On release the button hears Up first; the click follows, with listeners added in code before
    // the bindings.
    EXPECT_EQ(s.journal(), (Journal{"Down", "Up", "listener", "Click"}));
    EXPECT_EQ(listened, 1);
    pointerFrame(s.e, false, s.atA);  // no second release
    EXPECT_EQ(s.journal().size(), 4u);
}

// A gets Up wherever the pointer is let go, provided the press began on it; Click also needs the
// release to be over it. B has no bindings, so a press that begins there leaves the journal empty.
TEST(UiButton, ClickOnlyWhenReleasedOverThePressedButton) {
    struct Case {
        const char* what;
        // Pointers to members, because the points belong to a ButtonScene that is made anew for
        // each case, after this table.
        glm::vec2 ButtonScene::*press;
        std::vector<glm::vec2 ButtonScene::*> moves;
        glm::vec2 ButtonScene::*release;
        Journal expected;
    };
    const Case cases[] = {
        {"released elsewhere", &ButtonScene::atA, {}, &ButtonScene::nowhere, {"Down", "Up"}},
        {"released over another button", &ButtonScene::atA, {}, &ButtonScene::atB, {"Down", "Up"}},
        {"dragged off and back", &ButtonScene::atA, {&ButtonScene::nowhere}, &ButtonScene::atA,
         {"Down", "Up", "Click"}},
        {"pressed elsewhere, released over it", &ButtonScene::nowhere, {}, &ButtonScene::atA, {}},
        {"pressed on another button, released over it", &ButtonScene::atB, {}, &ButtonScene::atA, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonScene s;
        pointerFrame(s.e, true, s.*c.press);
        // Frames with the button still held. Leaving A here does not cancel the press, so coming
        // back before the release still gives a Click.
        for (auto m : c.moves) pointerFrame(s.e, true, s.*m);
        pointerFrame(s.e, false, s.*c.release);
        EXPECT_EQ(s.journal(), c.expected);
    }
}

TEST(UiButton, PressAndReleaseInOneFrameClicks) {
    ButtonScene s;
    // Both changes are entered before the frame runs. Comparing the pointer's state only from
    // frame to frame would find it up both times and miss the tap.
    s.e.input().beginFrame();
    s.e.input().setPointer(true, s.atA);
    s.e.input().setPointer(false, s.atA);
    s.e.frame(kFrame);
    EXPECT_EQ(s.journal(), (Journal{"Down", "Up", "Click"}));
}

// A quick second tap, or one finger lifting as another lands: the release goes to the
// button that took the press, and only then does the new press begin.
TEST(UiButton, AReleaseAndANewPressInOneFrameReachTheirButtonsInOrder) {
    ButtonScene s;
    // B reports to a probe of its own, so each journal holds the calls of one button.
    GameObject& other = s.e.scene().createObject("OtherProbe");
    UiProbe& otherProbe = other.addComponent<UiProbe>();
    s.b.onPointerDown.push_back(bind(other, "Down"));
    s.b.onPointerUp.push_back(bind(other, "Up"));
    s.b.onClick.push_back(bind(other, "Click"));
    pointerFrame(s.e, true, s.atA);
    s.e.input().beginFrame();
    s.e.input().setPointer(false, s.atA);
    s.e.input().setPointer(true, s.atB);
    s.e.frame(kFrame);
    EXPECT_EQ(s.journal(), (Journal{"Down", "Up", "Click"}));
    // B has only been pressed so far; its Up and Click must wait for the next release.
    EXPECT_EQ(otherProbe.journal, (Journal{"Down"}));
    pointerFrame(s.e, false, s.atB);
    EXPECT_EQ(otherProbe.journal, (Journal{"Down", "Up", "Click"}));
    // A's press was over before B's began, so B's release adds nothing here.
    EXPECT_EQ(s.journal(), (Journal{"Down", "Up", "Click"}));
}

TEST(UiButton, InactiveDisabledOrNonInteractableButtonsTakeNoInput) {
    struct Case {
        const char* what;
        void (*change)(Button&);
    };
    const Case cases[] = {
        {"object inactive", [](Button& b) { b.gameObject().setActive(false); }},
        {"button disabled", [](Button& b) { b.setEnabled(false); }},
        {"not interactable", [](Button& b) { b.interactable = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonScene s;
        // Made after the scene has run a frame with A in working order, so the change itself must
        // stop the next press.
        c.change(s.a);
        tap(s.e, s.atA);
        EXPECT_TRUE(s.journal().empty());
    }
}

// The release comes at the very point of the press, so only the button's state can hold back Up
// and Click. In the parent case the canvas is switched off and A's own active flag is left alone.
TEST(UiButton, ControlSwitchedOffWhilePressedGetsNoRelease) {
    struct Case {
        const char* what;
        void (*change)(ButtonScene&);
    };
    const Case cases[] = {
        {"object deactivated", [](ButtonScene& s) { s.a.gameObject().setActive(false); }},
        {"parent deactivated", [](ButtonScene& s) { s.canvas.setActive(false); }},
        {"object destroyed", [](ButtonScene& s) { s.e.scene().destroy(s.a.gameObject()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonScene s;
        pointerFrame(s.e, true, s.atA);
        c.change(s);
        pointerFrame(s.e, true, s.atA);  // a destroy takes effect at the end of this frame
        pointerFrame(s.e, false, s.atA);
        EXPECT_EQ(s.journal(), (Journal{"Down"}));
    }
}

TEST(UiButton, IconInsideAButtonPressesTheButton) {
    ButtonScene s;
    auto& icon = makeImage(s.e, "Icon", s.a.gameObject(), {0, 0}, {50, 50});
    // The icon is what the pointer hits, so the press has to pass from it to the Button on its
    // parent.
    ASSERT_EQ(s.e.ui().hitTest(s.atA), icon.getComponent<RectTransform>().get());
    tap(s.e, s.atA);
    EXPECT_EQ(s.journal(), (Journal{"Down", "Up", "Click"}));
}

TEST(UiButton, ControlOnTopShieldsTheButtonBelow) {
    ButtonScene s;
    // Made last on the same canvas and therefore drawn over A, which its 400 by 400 square covers
    // completely.
    makeImage(s.e, "Cover", s.canvas, {-300, 0}, {400, 400});
    tap(s.e, s.atA);
    EXPECT_TRUE(s.journal().empty());
    // The cover handles no clicks, but it takes the pointer, so the pointer still counts as over a
    // control.
    EXPECT_TRUE(s.probe.overSeenByUpdate);
}

TEST(UiButton, PointerOverControlFlagIsSetBeforeScripts) {
    ButtonScene s;
    auto& label = makeControl(s.e, "Label", s.canvas, {0, 300}, {400, 100});
    label.addComponent<Text>().text = "score";
    struct Case {
        const char* what;
        glm::vec2 at;
        bool over;
    };
    const Case cases[] = {
        {"over a button", s.atA, true},
        {"over nothing", s.nowhere, false},
        {"over a label that ignores the pointer", centerOf(label), false},
        {"over another button", s.atB, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.e.input().beginFrame();
        s.e.input().movePointer(c.at);  // no press needed
        s.e.frame(kFrame);
        // Checked both after the frame and as the probe's Update saw it; the second is what fails
        // if the flag is set too late in the frame.
        EXPECT_EQ(s.e.input().isPointerOverControl(), c.over);
        EXPECT_EQ(s.probe.overSeenByUpdate, c.over);
    }
}

// What the frame's scripts read of the pointer: Input's state after the frame is what
// every script of the frame saw.
struct SeenByScripts {
    bool down = false, held = false, up = false;
    // The values fill the struct by position, so their order must stay down, held, up like the
    // fields.
    static SeenByScripts of(Input& in) { return {in.getMouseButtonDown(0), in.getMouseButton(0), in.getMouseButtonUp(0)}; }
};

TEST(UiPressOwnership, APressBegunOnAControlIsHiddenFromScripts) {
    struct Case {
        const char* what;
        // Functions instead of fixed points, since the panel and the label are made for each case
        // after the table.
        glm::vec2 (*pressAt)(ButtonScene&, GameObject& panel, GameObject& label);
        glm::vec2 (*releaseAt)(ButtonScene&, GameObject& panel, GameObject& label);
        // One answer for the whole press: where it begins decides whether scripts see it, and
        // where it ends changes nothing.
        bool scriptsSee;
    };
    const Case cases[] = {
        {"on a button", [](ButtonScene& s, GameObject&, GameObject&) { return s.atA; },
         [](ButtonScene& s, GameObject&, GameObject&) { return s.atA; }, false},
        {"on a panel's backdrop", [](ButtonScene&, GameObject& p, GameObject&) { return centerOf(p); },
         [](ButtonScene&, GameObject& p, GameObject&) { return centerOf(p); }, false},
        {"on a button, released over the world", [](ButtonScene& s, GameObject&, GameObject&) { return s.atA; },
         [](ButtonScene& s, GameObject&, GameObject&) { return s.nowhere; }, false},
        {"in the world", [](ButtonScene& s, GameObject&, GameObject&) { return s.nowhere; },
         [](ButtonScene& s, GameObject&, GameObject&) { return s.nowhere; }, true},
        {"in the world, released over a button", [](ButtonScene& s, GameObject&, GameObject&) { return s.nowhere; },
         [](ButtonScene& s, GameObject&, GameObject&) { return s.atA; }, true},
        {"on a label that ignores the pointer", [](ButtonScene&, GameObject&, GameObject& l) { return centerOf(l); },
         [](ButtonScene&, GameObject&, GameObject& l) { return centerOf(l); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonScene s;
        auto& panel = makeImage(s.e, "Panel", s.canvas, {0, 300}, {400, 200});
        // Its centre is at y = 540 - 300 = 240, clear of both buttons, and a Text does not take
        // the pointer by default, so a press here belongs to the world.
        auto& label = makeControl(s.e, "Label", s.canvas, {0, -300}, {400, 100});
        label.addComponent<Text>().text = "1/5";
        pointerFrame(s.e, true, c.pressAt(s, panel, label));
        SeenByScripts press = SeenByScripts::of(s.e.input());
        EXPECT_EQ(press.down, c.scriptsSee);
        EXPECT_EQ(press.held, c.scriptsSee);
        // Already moves to the release point while still held, so a press that slides off a
        // button, or onto one, must keep its owner.
        pointerFrame(s.e, true, c.releaseAt(s, panel, label));
        EXPECT_EQ(SeenByScripts::of(s.e.input()).held, c.scriptsSee);
        pointerFrame(s.e, false, c.releaseAt(s, panel, label));
        // The release is read in the frame where it happens, and follows the owner of the press
        // even over a control of the other kind.
        EXPECT_EQ(SeenByScripts::of(s.e.input()).up, c.scriptsSee);
        // The pointer still moves for everyone.
        EXPECT_EQ(s.e.input().mousePosition(), c.releaseAt(s, panel, label));
        // Whatever the last press was, the next one in the world is the scripts' again.
        pointerFrame(s.e, true, s.nowhere);
        EXPECT_TRUE(SeenByScripts::of(s.e.input()).down);
        pointerFrame(s.e, false, s.nowhere);
        EXPECT_TRUE(SeenByScripts::of(s.e.input()).up);
    }
}

// Hiding a press from scripts must not take it from the button, even when it begins and ends
// within one frame.
TEST(UiPressOwnership, TheControlStillHearsItsWholePress) {
    ButtonScene s;
    s.e.input().beginFrame();
    s.e.input().setPointer(true, s.atA);
    s.e.input().setPointer(false, s.atA);  // press and release within one frame
    s.e.frame(kFrame);
    EXPECT_EQ(s.journal(), (Journal{"Down", "Up", "Click"}));
    // Down is still hidden after the release, although the press is over by the end of this frame.
    EXPECT_FALSE(SeenByScripts::of(s.e.input()).down);
    EXPECT_FALSE(SeenByScripts::of(s.e.input()).up);
}
