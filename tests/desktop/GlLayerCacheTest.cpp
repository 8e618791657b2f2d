// The control layer's cache: bars and what lies on them are drawn once and copied into each
// frame, to the same pixels as drawing them; what changes on a bar is drawn again within its
// own pixels, and anything that crosses a bar's edge keeps its place in the layer's order.
#include "desktop/OffscreenSuite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdlOffscreen.h"
#include "engine/render/Camera.h"
#include "engine/render/glRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::GameObject;

// Odd sizes, so that rects and glyphs fall between pixels.
constexpr int kW = 333, kH = 187;

class GlLayerCacheTest : public test::OffscreenSuite<kW, kH> {
protected:
    void SetUp() override {
        OffscreenSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine::EngineConfig config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
        engine_ = std::make_unique<engine::Engine>(config);
        GameObject& cam = engine_->scene().createObject("Cam");
        cam.transform().setPosition({0, 0, -10});
        auto& c = cam.addComponent<engine::Camera>();
        c.backgroundColor = {0.7f, 0.85f, 0.8f, 1};
        canvas_ = &engine_->scene().createObject("Canvas");
        canvas_->addComponent<engine::Canvas>();
    }
    void TearDown() override {
        if (renderer_) renderer_->setLayerCache(true);
    }

public:  // the cases of a table build their screens with these
    GameObject& control(const std::string& name, glm::vec2 anchor, glm::vec2 size, GameObject* parent = nullptr) {
        GameObject& go = engine_->scene().createObject(name, &(parent ? parent : canvas_)->transform());
        auto& rt = go.addComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.sizeDelta = size;
        return go;
    }
    engine::Image& image(const std::string& name, glm::vec2 anchor, glm::vec2 size, glm::vec4 color,
                         const std::string& sprite = "", GameObject* parent = nullptr) {
        auto& img = control(name, anchor, size, parent).addComponent<engine::Image>();
        img.color = color;
        img.sprite = sprite;
        return img;
    }
    engine::Text& text(const std::string& name, glm::vec2 anchor, const std::string& s, GameObject* parent = nullptr) {
        auto& t = control(name, anchor, {500, 160}, parent).addComponent<engine::Text>();
        t.text = s;
        t.fontSize = 90;
        t.color = {1, 1, 1, 1};
        return t;
    }
    // A bar across the top, with icons and a counter on it, as in play.
    void topBar() {
        image("Bar", {0.5f, 0.93f}, {1920, 150}, {0.14f, 0.19f, 0.24f, 1});
        image("Home", {0.05f, 0.93f}, {132, 132}, {1, 1, 1, 1}, "Images/home.png");
        image("Hint", {0.15f, 0.93f}, {132, 132}, {1, 1, 1, 1}, "Images/hint.png");
        text("Counter", {0.45f, 0.93f}, "2/5");
        image("Star", {0.6f, 0.93f}, {60, 60}, {1, 0.8f, 0.2f, 1}, "Images/marker_star.png");
    }

    std::vector<std::uint8_t> frame() {
        renderer_->render(*engine_, kW, kH);
        return renderer_->readPixels(kW, kH);
    }
    // The frame drawn with the cache, against the same frame drawn whole: the largest
    // difference of any channel, and how many pixels differ by more than one.
    void expectSameAsDrawn(const char* what) {
        renderer_->setLayerCache(true);
        const auto cached = frame();
        renderer_->setLayerCache(false);
        const auto drawn = frame();
        renderer_->setLayerCache(true);
        ASSERT_EQ(cached.size(), drawn.size());
        int worst = 0, off = 0;
        for (std::size_t i = 0; i < cached.size(); i += 4) {
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(cached[i + k] - drawn[i + k]));
            worst = std::max(worst, d);
            off += d > 1;
        }
        EXPECT_LE(worst, 2) << what;
        EXPECT_EQ(off, 0) << what << ": pixels that differ by more than one level";
    }

    std::unique_ptr<engine::Engine> engine_;
    GameObject* canvas_ = nullptr;
};

// A bar is drawn into the cache once, then only copied; the frames look as drawn whole.
TEST_F(GlLayerCacheTest, ABarIsDrawnOnceThenCopied) {
    topBar();
    frame();
    EXPECT_GT(renderer_->layerPixelsCopiedLastFrame(), 0) << "the bar is cached";
    frame();
    EXPECT_EQ(renderer_->layerPixelsDrawnLastFrame(), 0) << "nothing on the bar changed";
    EXPECT_GT(renderer_->layerPixelsCopiedLastFrame(), kW * 10);
    expectSameAsDrawn("a bar with icons and text");
}

// A large rect with nothing on it (the bottom bar in the clear, the views' divider) is cached
// on its own; a small one is drawn, and under a fade over the screen so is a large one (its
// copy would need a blended rect over it). Each looks as drawn whole.
TEST_F(GlLayerCacheTest, ALargePlainRectIsCopiedUnlessFaded) {
    struct Case {
        const char* what;
        glm::vec2 size;
        float fade;  // a white rect's alpha over the whole screen, 0 for none
        bool copied;
    };
    const Case cases[] = {
        {"a plain bar under a fade", {1920, 150}, 0.4f, false},
        {"a plain bar", {1920, 150}, 0, true},
        {"a small plain rect", {200, 60}, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        image("Plain", {0.5f, 0.07f}, c.size, {0.55f, 0.6f, 0.62f, 1});
        if (c.fade > 0) image("Fade", {0.5f, 0.5f}, {2000, 1200}, {1, 1, 1, c.fade});  // past every edge
        frame();
        frame();
        if (c.copied) {
            EXPECT_GE(renderer_->layerPixelsCopiedLastFrame(), kW * 20) << c.what;
            EXPECT_EQ(renderer_->layerPixelsDrawnLastFrame(), 0) << c.what << ": kept from the frame before";
        } else {
            EXPECT_EQ(renderer_->layerPixelsCopiedLastFrame(), 0) << c.what;
        }
        expectSameAsDrawn(c.what);
    }
}

// What changes on a bar (a glowing button, the counter) is drawn again within its own
// pixels, and the frame shows the change.
TEST_F(GlLayerCacheTest, AChangeOnABarRedrawsOnlyItsPixels) {
    topBar();
    frame();
    frame();
    auto* hint = engine_->scene().find("Hint")->getComponent<engine::Image>().get();
    hint->color = {1, 0.6f, 0.2f, 1};
    frame();
    const long barPixels = renderer_->layerPixelsCopiedLastFrame();
    const long redrawn = renderer_->layerPixelsDrawnLastFrame();
    EXPECT_GT(redrawn, 0);
    EXPECT_LT(redrawn, barPixels / 4) << "only the button's pixels";
    expectSameAsDrawn("the tinted button");

    engine_->scene().find("Counter")->getComponent<engine::Text>()->text = "3/5";
    frame();
    EXPECT_GT(renderer_->layerPixelsDrawnLastFrame(), 0);
    expectSameAsDrawn("the new count");
}

// Layers the cache must leave in order: a see-through veil over the whole screen (drawn after
// the copy, over it), a panel that crosses the bar's edge with text on it, a rect under the
// bar that it hides, a rect partly under the bar, and a bar sliding by a fraction of a pixel.
TEST_F(GlLayerCacheTest, WhatCrossesABarKeepsItsPlaceInTheOrder) {
    struct Case {
        const char* what;
        void (*build)(GlLayerCacheTest&);
    };
    const Case cases[] = {
        {"a veil over everything", [](GlLayerCacheTest& t) {
             t.topBar();
             t.image("Veil", {0.5f, 0.5f}, {1920, 1080}, {1, 1, 1, 0.5f});
         }},
        {"a panel across the bar's edge, text on it", [](GlLayerCacheTest& t) {
             t.topBar();
             t.image("Panel", {0.3f, 0.8f}, {700, 400}, {1, 0.95f, 0.85f, 0.9f}, "Images/panel.png");
             t.text("Title", {0.3f, 0.85f}, "Volume");
         }},
        {"a rect the bar hides, another it half covers", [](GlLayerCacheTest& t) {
             t.image("Hidden", {0.3f, 0.93f}, {200, 60}, {1, 0, 0, 1});
             t.image("Half", {0.7f, 0.88f}, {200, 200}, {0, 0, 1, 1});
             t.topBar();
         }},
        {"a panel with an opaque inside over a divider, text and a slider on it", [](GlLayerCacheTest& t) {
             t.image("Divider", {0.5f, 0.5f}, {20, 1080}, {0.14f, 0.19f, 0.24f, 1});
             t.image("Panel", {0.5f, 0.5f}, {800, 460}, {1, 1, 1, 1}, "Images/panel.png");
             t.text("Title", {0.5f, 0.6f}, "Volume");
             t.image("Track", {0.5f, 0.45f}, {500, 40}, {0.2f, 0.25f, 0.3f, 1});
         }},
        {"a veil under a label, a fade over both", [](GlLayerCacheTest& t) {
             t.topBar();
             t.image("Veil", {0.5f, 0.5f}, {1920, 1080}, {0, 0, 0, 0.4f});
             t.text("Label", {0.5f, 0.5f}, "Clear");
             t.image("Fade", {0.5f, 0.5f}, {1920, 1080}, {1, 1, 1, 0.5f});
         }},
        {"a bar between pixels, a bar off the screen's edge", [](GlLayerCacheTest& t) {
             t.image("Low", {0.5f, 0.071f}, {1917.3f, 133.7f}, {0.3f, 0.2f, 0.1f, 1});
             t.image("Icon", {0.5f, 0.071f}, {120, 120}, {1, 1, 1, 1}, "Images/zoom_in.png");
             t.image("Off", {0.98f, 0.5f}, {300, 300}, {0.2f, 0.4f, 0.2f, 1});
             t.text("OnOff", {0.98f, 0.5f}, "99");
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.build(*this);
        frame();
        expectSameAsDrawn(c.what);
    }
}

// Fades over the whole screen at the end of the layer are drawn by every program as it
// writes, to the colour a blended rect would give: one, two composed, and one with a label
// drawn over it (that one drawn as a rect, under the label).
TEST_F(GlLayerCacheTest, AFadeOverTheScreenGivesTheBlendedColour) {
    const glm::vec3 background(0.7f, 0.85f, 0.8f);
    struct Case {
        const char* what;
        std::vector<glm::vec4> fades;  // in draw order
        bool labelAfter;
    };
    const Case cases[] = {
        {"one fade", {{1, 1, 1, 0.5f}}, false},
        {"two fades", {{1, 1, 1, 0.5f}, {0.1f, 0.2f, 0.9f, 0.3f}}, false},
        {"a fade with a label over it", {{0.2f, 0.1f, 0, 0.6f}}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        glm::vec3 expected = background;
        for (std::size_t i = 0; i < c.fades.size(); ++i) {
            // Larger than the reference canvas, so that after scaling it covers the whole screen.
            image("Fade" + std::to_string(i), {0.5f, 0.5f}, {2000, 1200}, c.fades[i]);
            expected = glm::mix(expected, glm::vec3(c.fades[i]), c.fades[i].a);
        }
        if (c.labelAfter) text("Label", {0.5f, 0.9f}, "x");
        frame();
        const auto pixels = frame();
        const std::size_t middle = (static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixels[middle + k], expected[k] * 255, 1.5) << c.what << ", channel " << k;
        expectSameAsDrawn(c.what);
    }
}

// A glyph atlas that grows in a frame keeps that frame's text: the cache, which draws a bar
// once, never keeps a bar whose text was missing.
TEST_F(GlLayerCacheTest, TextStaysWhenTheGlyphAtlasGrows) {
    image("Board", {0.5f, 0.5f}, {1920, 1080}, {0.1f, 0.1f, 0.3f, 1});
    text("Small", {0.5f, 0.5f}, "1/5");
    frame();
    // Many large glyphs at once, on the board: the atlas grows to hold them in this frame.
    auto& big = control("BigRect", {0.5f, 0.5f}, {1900, 1000}).addComponent<engine::Text>();
    big.text = "ABCDEFGHIJKLM NOPQRSTUVWXYZ abcdefghijklm nopqrstuvwxyz 0123456789";
    big.fontSize = 260;
    big.color = {1, 1, 1, 1};
    const auto first = frame();
    renderer_->setLayerCache(false);
    const auto drawn = frame();
    renderer_->setLayerCache(true);
    int bright = 0, brightDrawn = 0;
    for (std::size_t i = 0; i < first.size(); i += 4) {
        bright += first[i] > 200;
        brightDrawn += drawn[i] > 200;
    }
    EXPECT_GT(bright, brightDrawn / 2) << "the frame the atlas grew in shows its text";
    expectSameAsDrawn("the board after the atlas grew");
}

}  // namespace
