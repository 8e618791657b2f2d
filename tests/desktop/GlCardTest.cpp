// The turn card: the whole frame is the card's ground and its light text, whatever was drawn
// before it (a scene's views, the controls); the text sits in the middle, whole, in the game's
// font, which the controls drawn after it then use as well.
#include "desktop/OffscreenFrame.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <string>

TEST(GlCard, TheTurnCardFillsTheFrameAloneWithItsTextInTheMiddle) {
    constexpr int kW = 180, kH = 390;
    std::string why;
    engine::EngineConfig config;
    config.assetsDir = SPOTFAKE_SOURCE_ASSETS;  // the game's font
    auto gl = test::OffscreenFrame::open(kW, kH, why, config);
    if (!gl) GTEST_SKIP() << "no GL context: " << why;
    ASSERT_TRUE(gl->ready) << why;
    engine::GlRenderer& renderer = gl->renderer;
    engine::Engine& e = gl->engine;

    // A frame of a scene first: a red view over the whole screen.
    auto& cam = e.scene().createObject("Main Camera").addComponent<engine::Camera>();
    cam.backgroundColor = {1, 0, 0, 1};
    renderer.render(e, kW, kH);

    const glm::vec4 ground{0.11f, 0.23f, 0.16f, 1}, ink{0.94f, 0.93f, 0.87f, 1};
    renderer.drawCard(e, {"Turn your phone sideways", "to play."}, ground, ink, kW, kH);
    std::vector<std::uint8_t> px = renderer.readPixels(kW, kH);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kW) * kH * 4);
    gl->keepShot("turn-card.png", px);

    int inked = 0, stray = 0, top = kH, bottom = -1, left = kW, right = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
            // Every pixel lies between the ground and the ink (the text's edges blend).
            float t = (p[1] / 255.0f - ground.g) / (ink.g - ground.g);
            glm::vec3 expect = glm::mix(glm::vec3(ground), glm::vec3(ink), t);
            if (std::abs(p[0] / 255.0f - expect.r) > 0.04f || std::abs(p[2] / 255.0f - expect.b) > 0.04f ||
                t < -0.02f || t > 1.02f)
                ++stray;
            if (t > 0.5f) {
                ++inked;
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
    EXPECT_EQ(stray, 0) << "pixels that are neither card nor text";
    EXPECT_GT(inked, 200);
    // The text is centred and lies wholly inside the frame.
    EXPECT_GT(left, 0);
    EXPECT_LT(right, kW - 1);
    EXPECT_NEAR((top + bottom) / 2.0, kH / 2.0, kH * 0.05);
    EXPECT_NEAR((left + right) / 2.0, kW / 2.0, kW * 0.05);
}
