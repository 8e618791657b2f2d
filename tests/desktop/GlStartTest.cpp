// How a shot starts: the renderer prepared before its context exists draws the same first
// frame of a stage as one that was not, and a frame read back a strip at a time is the frame.
#include "desktop/OffscreenFrame.h"
#include "engine/render/Camera.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr int kW = 320, kH = 180;

// The first frame of forest stage 1, drawn by a fresh renderer on the frame's context;
// `prepared`: the renderer reads the frame's images with no context current, then starts.
std::vector<std::uint8_t> firstFrame(test::OffscreenFrame& gl, const std::filesystem::path& data, bool prepared) {
    engine::EngineConfig config;
    config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    config.dataDir = data;
    config.screenWidth = kW;
    config.screenHeight = kH;
    config.deterministic = true;
    engine::Engine game(config);
    game.prefs().setInt("stage[1]", 1);
    if (!game.loadSceneNow("F_Stage1(Test)")) return {};
    engine::GlRenderer renderer;
    std::string why;
    if (prepared) {
        gl.context->releaseCurrent();
        renderer.prepare(game);
        if (!gl.context->makeCurrent(why)) return {};
    }
    if (!renderer.init(why)) return {};
    game.onRender = [&] { renderer.render(game, kW, kH); };
    game.frame(1.0 / 60);
    game.onRender = nullptr;
    return renderer.readPixels(kW, kH);
}

}  // namespace

TEST(GlStart, APreparedRendererDrawsTheSameFirstFrame) {
    std::string why;
    auto gl = test::OffscreenFrame::open(kW, kH, why);
    if (!gl) GTEST_SKIP() << "no GL context: " << why;
    test::TempDir data;
    const auto plain = firstFrame(*gl, data.path / "plain", false);
    const auto prepared = firstFrame(*gl, data.path / "prepared", true);
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(kW) * kH * 4);
    gl->keepShot("prepared-first-frame.png", prepared);
    EXPECT_TRUE(prepared == plain);
    // Not a blank frame: the stage's views and controls are in it.
    int distinct = 0;
    for (std::size_t i = 4; i < plain.size(); i += 4) distinct += std::memcmp(&plain[i], &plain[i - 4], 3) != 0;
    EXPECT_GT(distinct, kW * kH / 20);
}

TEST(GlStart, AFrameReadAStripAtATimeIsTheFrame) {
    std::string why;
    auto gl = test::OffscreenFrame::open(kW, kH, why);
    if (!gl) GTEST_SKIP() << "no GL context: " << why;
    ASSERT_TRUE(gl->ready) << why;
    // Two views of different grounds, so that the top and bottom rows differ.
    auto& top = gl->engine.scene().createObject("Top").addComponent<engine::Camera>();
    top.rect = {0, 0.5f, 1, 0.5f};
    top.backgroundColor = {1, 0, 0, 1};
    auto& bottom = gl->engine.scene().createObject("Bottom").addComponent<engine::Camera>();
    bottom.rect = {0, 0, 1, 0.5f};
    bottom.backgroundColor = {0, 0, 1, 1};
    gl->renderer.render(gl->engine, kW, kH);
    const auto whole = gl->renderer.readPixels(kW, kH);
    const std::size_t row = static_cast<std::size_t>(kW) * 4;
    // Strips of one row, of a few rows, across the middle, and the last rows alone.
    for (auto [first, count] : {std::pair{0, 1}, {0, 32}, {70, 40}, {kH - 3, 3}, {0, kH}}) {
        SCOPED_TRACE(std::to_string(first) + "+" + std::to_string(count));
        std::vector<std::uint8_t> strip(row * static_cast<std::size_t>(count));
        ASSERT_TRUE(gl->renderer.readRows(kW, kH, first, count, strip.data()));
        EXPECT_EQ(0, std::memcmp(strip.data(), whole.data() + row * static_cast<std::size_t>(first), strip.size()));
    }
    std::vector<std::uint8_t> room(row * 4);
    EXPECT_FALSE(gl->renderer.readRows(kW, kH, kH - 2, 4, room.data()));  // past the last row
    EXPECT_FALSE(gl->renderer.readRows(kW, kH, -1, 2, room.data()));
    EXPECT_FALSE(gl->renderer.readRows(kW, kH, 0, 0, room.data()));
}
