// The controls' layout kept between frames: whatever changes what a fresh layout would give,
// the kept one gives the same; a frame that changes nothing of it lays nothing out.
#include "engine/tween/Tweens.h"
#include "engine/ui/ControlLayout.h"
#include "ui/UiFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace uitest;

namespace {

// Compares a ControlLayout kept across frames with a new one made on the spot, over a screen of
// two canvases. Both results are turned into Placed values, so names, rectangles, pointer flags
// and their order decide equality. The parameterised test lays out once, applies one change and
// expects the kept layout to match after exactly one more pass. The other tests count passes over
// frames that leave the controls alone, and check that a control moved by a handler is found at
// its new place within the same frame.
struct Placed {
    std::string name;
    glm::vec4 rect;
    bool takesPointer;
    bool operator==(const Placed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows names and
// rectangles instead of raw bytes.
void PrintTo(const Placed& p, std::ostream* os) {
    *os << p.name << " (" << p.rect.x << ", " << p.rect.y << ", " << p.rect.z << ", " << p.rect.w << ")"
        << (p.takesPointer ? " takes the pointer" : "");
}

// Copies the name and rectangle out, so a result can still be compared after the layout has been
// computed again or the object destroyed.
std::vector<Placed> placed(const std::vector<ControlLayout::Control>& controls) {
    std::vector<Placed> out;
    for (auto& c : controls) out.push_back({c.object->name(), c.rect, c.takesPointer});
    return out;
}

// A screen of two canvases: a panel holding a button and a label, a hidden badge, and an
// overlay canvas with one image.
struct Screen {
    // Members are initialised in the order they are declared: e has to come first, as the others
    // create objects in its scene, and a parent has to come before its children.
    uitest::UiRun e{screen(1920, 1080)};
    GameObject& canvas = makeCanvas(e, "Canvas", 0);
    GameObject& overlayCanvas = makeCanvas(e, "Overlay Canvas", 1);
    GameObject& panel = makeImage(e, "Panel", canvas, {0, 0}, {800, 600});
    Button& button = makeButton(e, "Button", panel, {-200, 0}, {200, 100});
    GameObject& label = makeControl(e, "Label", panel, {200, 0}, {300, 80});
    GameObject& badge = makeImage(e, "Badge", panel, {0, 200}, {50, 50});
    GameObject& overlay = makeImage(e, "Overlay", overlayCanvas, {-700, 400}, {100, 100});
    // Belongs to no canvas, so moving it must leave the layout as it is.
    GameObject& world = e.scene().createObject("World Prop");

    Screen() {
        // The button's face lets the pointer through: the button alone takes it.
        button.gameObject().getComponent<Image>()->raycastTarget = false;
        label.addComponent<Text>().text = "Hello";
        // Starts hidden so that the "shown" case has something to bring in.
        badge.setActive(false);
    }
    // A new ControlLayout has nothing kept, so this is a full calculation each time, and it adds
    // nothing to the pass count of the kept one.
    std::vector<Placed> fresh() {
        ControlLayout layout;
        return placed(layout.current(e));
    }
};

struct Change {
    const char* name;
    std::function<void(Screen&)> apply;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class ControlLayoutChange : public ::testing::TestWithParam<Change> {};

}  // namespace

// Asks the kept layout before and after the change, with no call between them that tells it what
// was changed: it has to notice by itself.
TEST_P(ControlLayoutChange, IsSeenByTheKeptLayout) {
    Screen s;
    ControlLayout kept;
    const std::vector<Placed> before = placed(kept.current(s.e));
    ASSERT_EQ(before, s.fresh());

    GetParam().apply(s);
    const std::vector<Placed> expected = s.fresh();
    // Without this, a case whose change had no effect would pass the next comparison and prove
    // nothing.
    ASSERT_NE(expected, before) << "the change should move, show, hide or reorder a control";
    EXPECT_EQ(placed(kept.current(s.e)), expected);
    // One pass for the first request and one after the change.
    EXPECT_EQ(kept.layouts(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, ControlLayoutChange,
    ::testing::Values(
        Change{"moved",
               [](Screen& s) {
                   s.button.transform().setLocalPosition({-150, 20, 0});
               }},
        Change{"parent moved",
               [](Screen& s) {
                   // Only the panel's own position is written, but the button and the label under
                   // it move on the screen as well.
                   s.panel.transform().setLocalPosition({100, 0, 0});
               }},
        Change{"scaled",
               [](Screen& s) {
                   s.panel.transform().setLocalScale({0.5f, 0.5f, 1});
               }},
        Change{"shown", [](Screen& s) { s.badge.setActive(true); }},
        Change{"hidden", [](Screen& s) { s.panel.setActive(false); }},
        Change{"reparented",
               [](Screen& s) { s.label.transform().setParent(&s.overlayCanvas.transform(), false); }},
        Change{"screen resized", [](Screen& s) { s.e.setScreenSize(1280, 720); }},
        Change{"screen height alone changed", [](Screen& s) { s.e.setScreenSize(1920, 720); }},
        Change{"screen width alone changed", [](Screen& s) { s.e.setScreenSize(2340, 1080); }},
        Change{"size written directly",
               [](Screen& s) {
                   // A plain assignment to a member, not a call such as setLocalPosition, and the
                   // layout must still notice it.
                   s.label.getComponent<RectTransform>()->sizeDelta = {10, 10};
               }},
        Change{"anchors written directly",
               [](Screen& s) {
                   auto rect = s.label.getComponent<RectTransform>();
                   // Two writes for one case: the layout is asked for only after both, so they
                   // cost a single pass.
                   rect->anchorMin = {0, 0};
                   rect->anchorMax = {1, 1};
               }},
        Change{"pivot written directly",
               [](Screen& s) {
                   s.label.getComponent<RectTransform>()->pivot = {0, 1};
               }},
        Change{"raycast target turned on",
               [](Screen& s) { s.label.getComponent<Text>()->raycastTarget = true; }},
        Change{"image disabled", [](Screen& s) { s.overlay.getComponent<Image>()->setEnabled(false); }},
        Change{"button disabled", [](Screen& s) { s.button.setEnabled(false); }},
        Change{"canvas disabled",
               [](Screen& s) { s.overlayCanvas.getComponent<Canvas>()->setEnabled(false); }},
        Change{"canvases reordered", [](Screen& s) { s.canvas.getComponent<Canvas>()->sortOrder = 2; }},
        Change{"canvas rescaled",
               [](Screen& s) {
                   // Takes the canvas from a scale of 1 to 1080 / 720 = 1.5 on this screen.
                   s.canvas.getComponent<Canvas>()->referenceResolution = {1280, 720};
               }},
        Change{"control added",
               [](Screen& s) {
                   makeImage(s.e, "New", s.panel, {0, -200}, {40, 40});
               }},
        Change{"control destroyed", [](Screen& s) { s.e.scene().destroy(s.label); }},
        Change{"rect removed",
               [](Screen& s) {
                   s.e.scene().destroy(*s.label.getComponent<RectTransform>());
                   // The destroy is only queued; with no frame run in this case, the flush is what
                   // carries it out.
                   s.e.scene().flushDestroys();
               }},
        Change{"tweened a frame", [](Screen& s) {
                   // The tween takes a second, so the single frame moves the button only part of
                   // the way, and that must already count as a change.
                   s.e.tweens().moveTo(s.button.transform(),
                                       s.button.transform().position() + glm::vec3(300, 0, 0), 1);
                   s.e.frame(kFrame);
               }}));

TEST(ControlLayout, AFrameThatChangesNoControlLaysNothingOut) {
    Screen s;
    ControlLayout kept;
    const std::vector<Placed> first = placed(kept.current(s.e));
    // The world moves, a behaviour is switched off and on, a tween runs on a world object.
    auto& probe = s.world.addComponent<UiProbe>();
    s.e.tweens().moveTo(s.world.transform(), {5, 5, 5}, 1);
    kept.current(s.e);  // adding the probe changed the scene: one more layout
    // Taken after the set-up, so the first pass and the one caused by adding the probe stay out of
    // the count.
    const std::uint64_t afterSetUp = kept.layouts();
    for (int i = 0; i < 10; ++i) {
        s.world.transform().setLocalPosition({static_cast<float>(i), 0, 0});
        // Even passes ask for on and odd ones for off, so from i = 1 the state flips on every
        // pass.
        probe.setEnabled(i % 2 == 0);
        s.e.frame(kFrame);
        EXPECT_EQ(placed(kept.current(s.e)), first);
    }
    EXPECT_EQ(kept.layouts(), afterSetUp);

    // A tween on a control, though, moves it every frame it runs.
    s.e.tweens().moveTo(s.button.transform(), s.button.transform().position() + glm::vec3(0, 100, 0), 0.5f);
    // These frames must all fall within the half second of the tween: each has to move the button
    // to add its one pass to the count below.
    for (int i = 0; i < 3; ++i) {
        s.e.frame(kFrame);
        EXPECT_EQ(placed(kept.current(s.e)), s.fresh()) << "frame " << i;
    }
    EXPECT_EQ(kept.layouts(), afterSetUp + 3);
}

TEST(ControlLayout, AControlAHandlerMovedIsWhereTheSameFramesNextPressLooks) {
    // One frame: the release of a press clicks A, whose handler moves it; a new press in the
    // same frame, where A now is, presses A.
    uitest::UiRun e(screen(1920, 1080));
    auto& canvas = makeCanvas(e);
    auto& probeObject = e.scene().createObject("Probe");
    auto& probe = probeObject.addComponent<UiProbe>();
    Button& a = makeButton(e, "A", canvas, {-300, 0}, {200, 100});
    a.onPointerDown.push_back(bind(probeObject, "Down"));
    a.onClick.push_back(bind(probeObject, "Click"));
    // Takes A from x = 660 to x = 1260 on the screen (960 - 300, then 960 + 300), 600 pixels to
    // the right, which is where the second press lands.
    a.clickListeners.push_back([&] { a.transform().setLocalPosition({300, 0, 0}); });
    e.frame(kFrame);
    // Read before the click, as centerOf gives the new place once the handler has run.
    const glm::vec2 left = centerOf(a.gameObject());
    pointerFrame(e, true, left);

    e.input().beginFrame();
    // The release has to be entered before the press: its click is what moves A under the new
    // press.
    e.input().setPointer(false, left);
    e.input().setPointer(true, left + glm::vec2(600, 0));
    e.frame(kFrame);
    // The second Down is the proof: against the old layout, the new press would have found nothing
    // at that point.
    EXPECT_EQ(probe.journal, (std::vector<std::string>{"Down", "Click", "Down"}));
    EXPECT_EQ(centerOf(a.gameObject()), left + glm::vec2(600, 0));
    EXPECT_EQ(e.ui().hitTest(left), nullptr);
}
