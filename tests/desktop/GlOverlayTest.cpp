// The debug overlay: its text (frame figures, the scene, the last log lines, the object
// under the pointer as the dump shows it) and its drawing over a frame, offscreen.
#include <gtest/gtest.h>

#include "desktop/OffscreenFrame.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/glOverlay.h"

namespace {

constexpr int kW = 480, kH = 270;

// The share of a band's pixels that are bright (text), and the brightest red-over-green.
struct Band {
    double bright = 0;
    bool reddish = false;
};
Band look(const std::vector<std::uint8_t>& px, int yFrom, int yTo) {
    Band b;
    int n = 0, lit = 0;
    for (int y = yFrom; y < yTo; ++y)
        for (int x = 0; x < kW / 2; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
            ++n;
            if (p[0] > 150 && p[1] > 150) ++lit;
            if (p[0] > 150 && p[1] < 120) b.reddish = true;
        }
    b.bright = n ? static_cast<double>(lit) / n : 0;
    return b;
}

TEST(GlOverlay, ShowsTheFrameTheSceneTheLogAndTheObjectUnderThePointer) {
    std::string why;
    auto gl = test::OffscreenFrame::open(kW, kH, why);
    if (!gl) GTEST_SKIP() << "no GL context: " << why;
    ASSERT_TRUE(gl->ready) << why;
    engine::GlRenderer& renderer = gl->renderer;
    engine::Engine& e = gl->engine;
    e.scene().setName("Overlay Test");
    auto& camObject = e.scene().createObject("Main Camera");
    camObject.transform().setPosition({0, 0, -10});
    auto& cam = camObject.addComponent<engine::Camera>();
    cam.orthographicSize = 2;
    cam.backgroundColor = {0.1f, 0.2f, 0.5f, 1};
    auto& crate = e.scene().createObject("crate");
    crate.setTag("Fake");
    crate.addComponent<engine::BoxCollider>().size = glm::vec3(2);
    engine::GlOverlay overlay(e);
    e.log().debug("a line for the overlay");
    e.input().movePointer({kW / 2.0f, kH / 2.0f});
    e.frame(1.0 / 60);
    overlay.frameTook(0.02);

    auto lines = overlay.lines(7);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "frame 20.0 ms  50 fps  draw calls 7  scene \"Overlay Test\"");
    auto has = [&](const std::string& text) {
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("0.000 log a line for the overlay"));
    EXPECT_TRUE(has("under the pointer: crate  tag \"Fake\""));
    EXPECT_TRUE(has("BoxCollider: center=[0.0,0.0,0.0] size=[2.0,2.0,2.0]")) << lines.back();

    auto frame = [&](bool shown, const std::string& error) {
        overlay.shown = shown;
        renderer.render(e, kW, kH);
        int calls = renderer.drawCallsLastFrame();
        overlay.draw(renderer, kW, kH, error);
        EXPECT_EQ(renderer.drawCallsLastFrame(), calls);  // the overlay is not the scene's cost
        auto px = renderer.readPixels(kW, kH);
        gl->keepShot("overlay-" + std::to_string(shown) + ".png", px);
        return px;
    };
    auto plain = frame(false, "");
    auto shown = frame(true, "");
    auto broken = frame(false, "scene \"Overlay Test\" was not reloaded: Overlay Test.json: bad; another");
    EXPECT_LT(look(plain, 0, 40).bright, 0.001);
    EXPECT_GT(look(shown, 0, 40).bright, 0.02);  // text at the top left
    EXPECT_FALSE(look(shown, kH - 40, kH).reddish);
    EXPECT_TRUE(look(broken, kH - 40, kH).reddish);  // the error at the bottom, with the overlay off
    EXPECT_LT(look(broken, 0, 40).bright, 0.001);
}

}  // namespace
