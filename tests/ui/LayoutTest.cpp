// Rect layout: anchors, pivots, stretch, scaling by screen height, nesting, and local
// positions (which tweens move).
#include "engine/tween/Tweens.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using uitest::makeCanvas;
using uitest::makeControl;

namespace {

// Rects are (x, y, width, height) in pixels, with x and y the lower-left corner and y growing
// upwards. The tolerance absorbs float error from the 2/3 scale.
void expectRect(const glm::vec4& got, const glm::vec4& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
    EXPECT_NEAR(got.w, want.w, 1e-3f);
}

// Position and sizeDelta are in units of a 1080-high screen; expected is in real pixels. Where the
// anchors differ on an axis, sizeDelta is added to the span between them, so a negative value
// gives margins.
struct LayoutCase {
    const char* what;
    int width, height;
    glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
    glm::vec3 scale;
    glm::vec4 expected;
};

constexpr float k23 = 2.0f / 3.0f;  // 720 / 1080

// Worked example, top-right at 720p: the anchor is (1280, 720), the offset scales to (-6.67,
// -13.33) and the size to (133.33, 66.67). With the pivot at the top-right, x is 1280 - 6.67 -
// 133.33 = 1140 and y is 720 - 13.33 - 66.67 = 640.
const LayoutCase kCases[] = {
    {"centre", 1920, 1080, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 100}, {0, 0}, {1, 1, 1}, {910, 490, 100, 100}},
    {"bottom-left corner", 1920, 1080, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {1, 1, 1}, {10, 20, 200, 100}},
    {"bottom-left corner, 720p", 1280, 720, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {1, 1, 1},
     {10 * k23, 20 * k23, 200 * k23, 100 * k23}},
    {"top-right corner", 1920, 1080, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -20}, {1, 1, 1}, {1710, 960, 200, 100}},
    {"top-right corner, 720p", 1280, 720, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -20}, {1, 1, 1},
     {1140, 640, 200 * k23, 100 * k23}},
    {"stretch with margins", 1920, 1080, {0, 0}, {1, 1}, {.5f, .5f}, {-40, -20}, {0, 0}, {1, 1, 1},
     {20, 10, 1880, 1060}},
    {"stretch with margins, 720p", 1280, 720, {0, 0}, {1, 1}, {.5f, .5f}, {-40, -20}, {0, 0}, {1, 1, 1},
     {20 * k23, 10 * k23, 1280 - 40 * k23, 720 - 20 * k23}},
    {"stretch across the bottom", 1920, 1080, {0, 0}, {1, 0}, {.5f, 0}, {0, 120}, {0, 30}, {1, 1, 1},
     {0, 30, 1920, 120}},
    // A wider screen of the same height keeps the size: scaling follows the height.
    {"right edge on a wide screen", 2400, 1080, {1, .5f}, {1, .5f}, {1, .5f}, {300, 100}, {0, 0}, {1, 1, 1},
     {2100, 490, 300, 100}},
    {"local scale grows the size", 1920, 1080, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {2, 3, 1},
     {860, 465, 200, 150}},
};

}  // namespace

TEST(UiLayout, AnchorsPivotsAndScreenScale) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        uitest::UiRun e(uitest::screen(c.width, c.height));
        auto& canvas = makeCanvas(e);
        // The position is set while the anchors are still centred. The expected rects need it to
        // remain an offset from the anchors, even after they change below.
        auto& go = makeControl(e, "Box", canvas, c.position, c.sizeDelta);
        auto& rt = *go.getComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        // Scale grows the rect about its pivot: 100x50 scaled by (2, 3) is 200x150, so a centred
        // box starts at 960 - 100 = 860 and 540 - 75 = 465.
        go.transform().setLocalScale(c.scale);
        expectRect(rt.screenRect(), c.expected);
        // The event system lays the same control out in the same place.
        auto controls = e.ui().controlsInDrawOrder();
        // The canvas has a rect of its own, so it counts as a control and comes before its child.
        // The assert stops the test before a short list is indexed.
        ASSERT_EQ(controls.size(), 2u);
        EXPECT_EQ(controls[1], &rt);
    }
}

TEST(UiLayout, ScreenResizeRescalesAndTheCanvasCoversTheScreen) {
    uitest::UiRun e(uitest::screen(1920, 1080));
    auto& canvas = makeCanvas(e);
    auto& go = makeControl(e, "Box", canvas, {300, 0}, {100, 100});
    auto& rt = *go.getComponent<RectTransform>();
    expectRect(canvas.getComponent<RectTransform>()->screenRect(), {0, 0, 1920, 1080});
    expectRect(rt.screenRect(), {1210, 490, 100, 100});
    // No frame runs between the resize and the checks, so the rects must follow the new size at
    // once.
    e.setScreenSize(1280, 720);
    EXPECT_FLOAT_EQ(canvas.getComponent<Canvas>()->scaleFactor(), k23);
    expectRect(canvas.getComponent<RectTransform>()->screenRect(), {0, 0, 1280, 720});
    // The offset of 300 becomes 200 at this scale, measured from the new centre (640, 360).
    expectRect(rt.screenRect(), {640 + 200 - 100 * k23 / 2, 360 - 100 * k23 / 2, 100 * k23, 100 * k23});
}

TEST(UiLayout, NestedRectsAnchorToTheirParentNotTheScreen) {
    uitest::UiRun e(uitest::screen(1920, 1080));
    auto& canvas = makeCanvas(e);
    auto& panel = makeControl(e, "Panel", canvas, {100, 0}, {400, 200});  // (860, 440, 400, 200)
    auto& corner = makeControl(e, "Corner", panel, {0, 0}, {50, 50});
    auto& c = *corner.getComponent<RectTransform>();
    // Pinned to the panel's lower-right corner: x is 860 + 400 - 50 = 1210.
    c.anchorMin = c.anchorMax = c.pivot = {1, 0};
    auto& fill = makeControl(e, "Fill", panel, {0, 0}, {0, 0});
    fill.getComponent<RectTransform>()->anchorMin = {0, 0};
    fill.getComponent<RectTransform>()->anchorMax = {1, 1};
    // A plain object between two rects passes its parent's rect through.
    auto& group = e.scene().createObject("Group", &panel.transform());
    auto& inGroup = makeControl(e, "InGroup", group, {0, 0}, {0, 0});
    inGroup.getComponent<RectTransform>()->anchorMin = {0, 0};
    inGroup.getComponent<RectTransform>()->anchorMax = {0.5f, 1};

    expectRect(panel.getComponent<RectTransform>()->screenRect(), {860, 440, 400, 200});
    expectRect(c.screenRect(), {1210, 440, 50, 50});
    expectRect(fill.getComponent<RectTransform>()->screenRect(), {860, 440, 400, 200});
    expectRect(inGroup.getComponent<RectTransform>()->screenRect(), {860, 440, 200, 200});

    // Moving the parent moves the children with it.
    panel.transform().setLocalPosition({-100, 50, 0});
    // The panel now starts at 960 - 100 - 200 = 660, so the corner is at 660 + 400 - 50 = 1010,
    // again without a frame in between.
    expectRect(c.screenRect(), {1010, 490, 50, 50});
}

TEST(UiLayout, RectTransformOutsideACanvasIsNoControl) {
    uitest::UiRun e(uitest::screen(1920, 1080));
    auto& loose = e.scene().createObject("Loose");
    loose.addComponent<RectTransform>();
    loose.addComponent<Image>();
    EXPECT_TRUE(e.ui().controlsInDrawOrder().empty());
    EXPECT_EQ(e.ui().hitTest({960, 540}), nullptr);
    EXPECT_EQ(e.ui().controlCenter("Loose"), std::nullopt);
}

TEST(UiLayout, TweenedLocalPositionMovesTheRect) {
    // A panel slides between two placeholders that share its parent and anchors.
    uitest::UiRun e(uitest::screen(1920, 1080));
    auto& canvas = makeCanvas(e);
    auto& shown = makeControl(e, "Shown", canvas, {0, 0}, {400, 200});
    // This puts the rect's bottom at 540 - 700 - 100 = -260 and its top at -60, wholly below the
    // screen.
    auto& hidden = makeControl(e, "Hidden", canvas, {0, -700}, {400, 200});
    auto& panel = makeControl(e, "Panel", canvas, {0, -700}, {400, 200});
    auto& rt = *panel.getComponent<RectTransform>();
    expectRect(rt.screenRect(), hidden.getComponent<RectTransform>()->screenRect());

    e.tweens().moveTo(panel.transform(), shown.transform().position(), 1.0f);
    // Thirty frames are half of the one-second tween. The checks only need y strictly between -260
    // and 440, so they don't depend on the easing curve.
    for (int i = 0; i < 30; ++i) e.frame(uitest::kFrame);
    float midY = rt.screenRect().y;
    EXPECT_GT(midY, -700 + 440.0f);
    EXPECT_LT(midY, 440.0f);
    // Seventy frames in total run past the end, so the panel must stop exactly on its target.
    for (int i = 0; i < 40; ++i) e.frame(uitest::kFrame);
    expectRect(rt.screenRect(), shown.getComponent<RectTransform>()->screenRect());
    // The pointer follows the rect: the moved panel is hit where it now is.
    panel.addComponent<Image>();
    // Shown covers the same point but has no Image, and the hit must be the panel's rect.
    EXPECT_EQ(e.ui().hitTest({960, 540}), &rt);
}
