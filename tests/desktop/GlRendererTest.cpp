// The GL renderer drawing scenes built in code, offscreen (SDL's offscreen driver, Mesa's
// software renderer). Pixels are read back top row first, as screenshots store them.
#include "desktop/OffscreenSuite.h"
#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdlOffscreen.h"
#include "engine/platform/sdlScreenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/Renderers.h"
#include "engine/render/glRenderer.h"
#include "engine/ui/Controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using engine::Engine;
using engine::GameObject;

constexpr int kW = 320, kH = 180;

struct Rgba {
    int r, g, b, a;
};

class GlRendererTest : public test::OffscreenSuite<kW, kH> {
protected:
    void SetUp() override {
        OffscreenSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine::EngineConfig config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        engine_ = std::make_unique<Engine>(config);
    }

    // A new engine on this screen reading `assets` (the game's own Assets folder by default).
    void freshEngine(const std::filesystem::path& assets = SPOTFAKE_SOURCE_ASSETS) {
        engine::EngineConfig config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        config.assetsDir = assets;
        engine_ = std::make_unique<Engine>(config);
    }

    // A camera at `position` looking along +Z, over `rect` of the screen.
    engine::Camera& camera(const std::string& name, glm::vec3 position, glm::vec4 rect, glm::vec4 background, float depth = 0) {
        GameObject& go = engine_->scene().createObject(name);
        go.transform().setPosition(position);
        auto& cam = go.addComponent<engine::Camera>();
        cam.rect = rect;
        cam.backgroundColor = background;
        cam.orthographicSize = 2;
        cam.depth = depth;
        return cam;
    }
    engine::MeshRenderer& box(const std::string& name, glm::vec3 position, glm::vec4 color, glm::vec3 emission = glm::vec3(0)) {
        GameObject& go = engine_->scene().createObject(name);
        go.transform().setPosition(position);
        go.transform().setLocalScale(glm::vec3(2));
        auto& r = go.addComponent<engine::MeshRenderer>();
        r.mesh = "box";
        auto m = std::make_shared<engine::Material>();
        m->name = name + "-material";
        m->color = color;
        m->emission = emission;
        r.setMaterial(m);
        return r;
    }
    engine::Light& light(glm::vec3 eulerDegrees) {
        GameObject& go = engine_->scene().createObject("Sun");
        go.transform().setEulerAngles(eulerDegrees);
        auto& l = go.addComponent<engine::Light>();
        l.color = glm::vec3(1);
        l.intensity = 0.6f;
        l.ambient = glm::vec3(0.3f);
        return l;
    }

    // Renders and reads back; (x, y) with y counted from the top row.
    void render() {
        renderer_->render(*engine_, kW, kH);
        pixels_ = renderer_->readPixels(kW, kH);
        ASSERT_EQ(pixels_.size(), static_cast<std::size_t>(kW) * kH * 4);
        // SPOTFAKE_TEST_SHOTS=DIR keeps each frame as a PNG, to look at.
        if (const char* dir = std::getenv("SPOTFAKE_TEST_SHOTS")) {
            std::string why;
            auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            engine::writePng(std::filesystem::path(dir) / (std::string(info->name()) + "-" + std::to_string(++shots_) + ".png"),
                             kW, kH, pixels_, why);
        }
    }
    Rgba at(int x, int yFromTop) const {
        const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(yFromTop) * kW + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<Engine> engine_;
    std::vector<std::uint8_t> pixels_;
    int shots_ = 0;
};

void expectNear(const Rgba& got, const Rgba& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

int to255(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

// Two views of two dioramas far apart, side by side: each viewport holds its own
// background and its own camera's geometry, lit by the light's direction.
TEST_F(GlRendererTest, TwoCamerasDrawTheirOwnViewportsAndGeometry) {
    camera("Left", {-100, 0, -10}, {0, 0, 0.5f, 1}, {0.8f, 0.1f, 0.1f, 1});
    camera("Right", {100, 0, -10}, {0.5f, 0, 0.5f, 1}, {0.1f, 0.1f, 0.8f, 1});
    box("LeftBox", {-100, 0, 0}, {0.2f, 1.0f, 0.2f, 1});
    box("RightBox", {100, 0, 0}, {1.0f, 1.0f, 0.2f, 1});
    light({0, 0, 0});  // shines along +Z: straight onto the faces the cameras see
    render();

    expectNear(at(4, 4), {204, 26, 26, 255}, 2, "left background");
    expectNear(at(kW - 5, kH - 5), {26, 26, 204, 255}, 2, "right background");
    // Fully lit face: albedo * (ambient 0.3 + 0.6 * 1).
    expectNear(at(kW / 4, kH / 2), {to255(0.2f * 0.9f), to255(0.9f), to255(0.2f * 0.9f), 255}, 3, "left box");
    expectNear(at(3 * kW / 4, kH / 2), {to255(0.9f), to255(0.9f), to255(0.2f * 0.9f), 255}, 3, "right box");
    // The box is 2 units tall in a 4-unit view: a quarter of the height above the centre
    // is its edge; beyond lies background.
    expectNear(at(kW / 4, kH / 2 - kH / 4 - 4), {204, 26, 26, 255}, 2, "above the left box");
    // Batched: one draw per mesh per camera, one for the controls layer at most.
    EXPECT_LE(renderer_->drawCallsLastFrame(), 3);
}

// Turning the light changes the look; emission adds to the lit colour; hidden renderers
// do not draw.
TEST_F(GlRendererTest, LightDirectionEmissionAndVisibility) {
    struct Case {
        const char* name;
        glm::vec3 lightEuler;
        glm::vec3 emission;
        bool visible;
        Rgba want;
    };
    const Case cases[] = {
        {"lit face", {0, 0, 0}, {0, 0, 0}, true, {to255(0.45f), to255(0.45f), to255(0.45f), 255}},
        {"light from behind: ambient only", {0, 180, 0}, {0, 0, 0}, true, {to255(0.15f), to255(0.15f), to255(0.15f), 255}},
        {"grazing light", {0, 60, 0}, {0, 0, 0}, true, {to255(0.5f * 0.6f), to255(0.5f * 0.6f), to255(0.5f * 0.6f), 255}},
        {"glowing highlight", {0, 180, 0}, {0.5f, 0.4f, 0}, true, {to255(0.65f), to255(0.55f), to255(0.15f), 255}},
        {"hidden", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SetUp();
        camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {0, 0, 0, 1});
        auto& r = box("Box", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, c.emission);
        r.setVisible(c.visible);
        light(c.lightEuler);
        render();
        expectNear(at(kW / 2, kH / 2), c.want, 3, c.name);
    }
}

// Meshes are drawn one-sided; a mirrored (negative-scale) object still shows its front
// faces, lit as the plain one is, not the inside of its far faces.
TEST_F(GlRendererTest, MirroredObjectsShowTheirFrontFaces) {
    for (glm::vec3 scale : {glm::vec3(2), glm::vec3(-2, 2, 2), glm::vec3(-2, -2, 2)}) {
        SetUp();
        camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {0, 0, 0, 1});
        auto& r = box("Box", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
        r.transform().setLocalScale(scale);
        light({0, 0, 0});
        render();
        expectNear(at(kW / 2, kH / 2), {to255(0.45f), to255(0.45f), to255(0.45f), 255}, 3, "front face");
    }
}

// Sprite colours are stored as given and clamped only when drawn: an orange tint of
// (255, 100, 0, 1) shows as yellow (1, 1, 0).
TEST_F(GlRendererTest, SpriteTintAboveOneDrawsClamped) {
    camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {0, 0, 0, 1});
    GameObject& go = engine_->scene().createObject("Element");
    auto& sprite = go.addComponent<engine::SpriteRenderer>();
    sprite.color = {255, 100, 0, 1};
    sprite.size = {2, 2};
    render();
    expectNear(at(kW / 2, kH / 2), {255, 255, 0, 255}, 1, "tinted sprite");
    EXPECT_EQ(sprite.color, glm::vec4(255, 100, 0, 1));
    expectNear(at(2, 2), {0, 0, 0, 255}, 1, "outside the sprite");
}

// Rows come back top first, whatever GL's bottom-up order: the top viewport's colour is
// in the first row.
TEST_F(GlRendererTest, ReadPixelsPutsTheTopRowFirst) {
    camera("Bottom", {0, 0, -10}, {0, 0, 1, 0.5f}, {1, 0, 0, 1});
    camera("Top", {0, 0, -10}, {0, 0.5f, 1, 0.5f}, {0, 0, 1, 1});
    render();
    expectNear(at(kW / 2, 0), {0, 0, 255, 255}, 1, "first row");
    expectNear(at(kW / 2, kH - 1), {255, 0, 0, 255}, 1, "last row");
}

// A later camera by depth draws over an earlier one where their viewports overlap.
TEST_F(GlRendererTest, CamerasDrawInDepthOrder) {
    camera("Front", {0, 0, -10}, {0.25f, 0.25f, 0.5f, 0.5f}, {0, 1, 0, 1}, 5);
    camera("Back", {0, 0, -10}, {0, 0, 1, 1}, {1, 0, 0, 1}, -1);
    render();
    expectNear(at(kW / 2, kH / 2), {0, 255, 0, 255}, 1, "overlap: the deeper camera");
    expectNear(at(2, 2), {255, 0, 0, 255}, 1, "outside the front camera");
}

// Views of one background share one clear only while they do not overlap: a view drawn
// over another still clears what the one below drew.
TEST_F(GlRendererTest, OverlappingViewsOfOneBackgroundEachClear) {
    const glm::vec4 sky{0.2f, 0.4f, 0.6f, 1};
    camera("Below", {0, 0, -10}, {0, 0, 1, 1}, sky, 0);
    camera("Above", {100, 0, -10}, {0.5f, 0.5f, 0.5f, 0.5f}, sky, 1);
    auto& r = box("Wide", {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 0});  // yellow by its emission alone
    r.gameObject().transform().setLocalScale({20, 20, 1});
    render();
    expectNear(at(kW / 4, 3 * kH / 4), {255, 255, 0, 255}, 2, "the lower view's box");
    expectNear(at(3 * kW / 4, kH / 4), {51, 102, 153, 255}, 2, "the upper view: its own sky over the box");
}

// Five hundred objects in two views still take a handful of draw calls.
TEST_F(GlRendererTest, ManyObjectsAreBatched) {
    camera("Left", {0, 0, -10}, {0, 0, 0.5f, 1}, {0, 0, 0, 1});
    camera("Right", {0, 0, -10}, {0.5f, 0, 0.5f, 1}, {0, 0, 0, 1});
    for (int i = 0; i < 500; ++i) {
        auto& r = box("B" + std::to_string(i), {(i % 25) * 0.2f - 2.5f, (i / 25) * 0.2f - 2, 0}, {i % 2, 0.5f, 1, 1});
        if (i % 3 == 0) r.mesh = "sphere";
    }
    render();
    EXPECT_LE(renderer_->drawCallsLastFrame(), 4);
}

// A mesh small on screen draws a coarser level of detail, in the same place and nearly the
// same outline; zooming out moves the larger one to the coarse level too.
TEST_F(GlRendererTest, SmallObjectsDrawACoarserLevel) {
    engine::Camera& cam = camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {0, 0, 0, 1});  // 45 px per unit
    auto& large = box("Large", {-1, 0, 0}, {1, 0, 0, 1}, glm::vec3(1, 0, 0));  // 90 px across
    large.mesh = "sphere";
    auto& small = box("Small", {1, 0, 0}, {0, 1, 0, 1}, glm::vec3(0, 1, 0));  // 13.5 px across
    small.mesh = "sphere";
    small.transform().setLocalScale(glm::vec3(0.3f));
    render();
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 2) << "one call per level in use";
    int green = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(x, y).g > 128) ++green;
    const float disc = 3.14159f * 6.75f * 6.75f;
    EXPECT_NEAR(green, disc, disc * 0.15f) << "the coarse sphere covers about its true disc";
    expectNear(at(kW / 2 + 45, kH / 2), {0, 255, 0, 255}, 1, "the small sphere where it stands");

    cam.orthographicSize = 16;  // the large one is now 11 px across
    render();
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 1);
}

// On-screen controls: text draws glyph pixels inside its rect; images blend by alpha;
// a slider fills to its value.
TEST_F(GlRendererTest, ControlsDrawTextImagesAndSliders) {
    camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {1, 1, 1, 1});
    GameObject& canvasObject = engine_->scene().createObject("Canvas");
    canvasObject.addComponent<engine::Canvas>();  // 1920x1080 reference: 1/6 scale here

    auto control = [&](const std::string& name, glm::vec2 anchor, glm::vec2 size) -> GameObject& {
        GameObject& go = engine_->scene().createObject(name, &canvasObject.transform());
        auto& rt = go.addComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.sizeDelta = size;
        return go;
    };
    // Text: a 200x50 px rect at the top, 30 px glyphs, black.
    GameObject& label = control("Label", {0.5f, 0.8f}, {1200, 300});
    auto& text = label.addComponent<engine::Text>();
    text.text = "Spot 123 間違い";
    text.fontSize = 180;
    text.color = {0, 0, 0, 1};
    // Image: half-transparent red, 60x30 px at the bottom left.
    GameObject& image = control("Panel", {0.2f, 0.2f}, {360, 180});
    image.addComponent<engine::Image>().color = {1, 0, 0, 0.5f};
    // Slider: 120x20 px at the bottom right, a quarter full.
    GameObject& sliderObject = control("Volume", {0.75f, 0.2f}, {720, 120});
    auto& slider = sliderObject.addComponent<engine::Slider>();
    slider.fillColor = {0, 0, 1, 1};
    slider.trackColor = {0, 0, 0, 1};
    slider.setValueWithoutNotify(0.25f);
    render();

    int dark = 0, darkOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgba p = at(x, y);
            if (p.r > 100 || p.g > 100 || p.b > 100) continue;
            // The label's rect: x 60..260, y from the top 11..61.
            bool inLabel = x >= 60 && x < 260 && y >= 11 && y < 61;
            (inLabel ? dark : darkOutside)++;
        }
    EXPECT_GT(dark, 300) << "the text drew glyph pixels";
    // Outside the label only the slider's track is dark.
    const int sliderTrack = 120 * 10;
    EXPECT_LE(darkOutside, sliderTrack + 200);

    expectNear(at(64, kH - 36), {255, 128, 128, 255}, 2, "half-transparent image over white");
    // Slider rect: x 180..300, y from the top 134..154; fill ends at x 210.
    expectNear(at(185, kH - 36), {0, 0, 255, 255}, 1, "slider fill");
    expectNear(at(290, kH - 36), {0, 0, 0, 255}, 1, "slider track");
}

// The on-screen layer keeps its order whatever each rect is made of: an opaque rect over
// an image covers it, an image or text over an opaque rect shows over it.
TEST_F(GlRendererTest, OnScreenRectsImagesAndTextKeepTheirOrder) {
    camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {1, 1, 1, 1});
    GameObject& canvasObject = engine_->scene().createObject("Canvas");
    canvasObject.addComponent<engine::Canvas>();  // 1/6 scale on this screen
    auto rect = [&](const std::string& name, glm::vec2 anchor, glm::vec2 size, glm::vec4 color) -> GameObject& {
        GameObject& go = engine_->scene().createObject(name, &canvasObject.transform());
        auto& rt = go.addComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.sizeDelta = size;
        go.addComponent<engine::Image>().color = color;
        return go;
    };
    // Left to right in screen thirds: blue under a half-clear red, which a green covers on
    // the right; black text on the green.
    rect("Blue", {0.3f, 0.5f}, {900, 600}, {0, 0, 1, 1});
    rect("Red", {0.5f, 0.5f}, {900, 600}, {1, 0, 0, 0.5f});
    rect("Green", {0.7f, 0.5f}, {900, 600}, {0, 1, 0, 1});
    auto label = [&](const std::string& name, glm::vec2 anchor) {
        GameObject& go = engine_->scene().createObject(name, &canvasObject.transform());
        auto& rt = go.addComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.sizeDelta = {600, 300};
        auto& text = go.addComponent<engine::Text>();
        text.text = "MMMM";
        text.fontSize = 200;
        text.color = {0, 0, 0, 1};
    };
    label("Label", {0.8f, 0.5f});
    // Low down, text under a half-clear image drawn after it: the image tints the text.
    label("Covered", {0.5f, 0.15f});
    rect("Veil", {0.5f, 0.15f}, {900, 300}, {1, 0, 0, 0.5f});
    render();

    const int y = kH / 2 + 20;  // below the text's line
    expectNear(at(static_cast<int>(kW * 0.2f), y), {0, 0, 255, 255}, 1, "blue alone");
    expectNear(at(static_cast<int>(kW * 0.37f), y), {128, 0, 128, 255}, 2, "half-clear red over blue");
    expectNear(at(static_cast<int>(kW * 0.55f), y), {0, 255, 0, 255}, 1, "green over red");
    int dark = 0;
    for (int x = static_cast<int>(kW * 0.7f); x < static_cast<int>(kW * 0.9f); ++x)
        for (int yy = kH / 2 - 12; yy < kH / 2 + 12; ++yy) {
            Rgba p = at(x, yy);
            dark += p.r < 60 && p.g < 60 && p.b < 60;
        }
    EXPECT_GT(dark, 100) << "the text drew over the green";
    int veiled = 0, black = 0;
    for (int x = static_cast<int>(kW * 0.4f); x < static_cast<int>(kW * 0.6f); ++x)
        for (int yy = static_cast<int>(kH * 0.85f) - 10; yy < static_cast<int>(kH * 0.85f) + 10; ++yy) {
            Rgba p = at(x, yy);
            veiled += p.r > 100 && p.r < 160 && p.g < 30 && p.b < 30;  // black text under the red
            black += p.r < 60 && p.g < 60 && p.b < 60;
        }
    EXPECT_GT(veiled, 50) << "the text shows through the veil";
    EXPECT_EQ(black, 0) << "no text drew over the veil";
}

}  // namespace

// A model of the game's library draws its own vertex colours times its material's colour
// (or the material's colour alone), lit by the sun and a sky/ground ambient, emission added.
TEST_F(GlRendererTest, ModelsDrawTheirVertexColoursUnderTheMaterial) {
    const float wood[3] = {158 / 255.0f, 112 / 255.0f, 64 / 255.0f};  // chest_plain's colour, as stored
    struct Case {
        const char* name;
        glm::vec4 color;
        bool vertexColors;
        glm::vec3 emission;
        glm::vec3 lightEuler;
        glm::vec3 groundAmbient;  // negative: as the sky's
        Rgba want;
    };
    const Case cases[] = {
        {"own colours, lit", {1, 1, 1, 1}, true, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1},
         {to255(wood[0] * 0.9f), to255(wood[1] * 0.9f), to255(wood[2] * 0.9f), 255}},
        {"tinted by the material", {0.5f, 1, 1, 1}, true, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1},
         {to255(wood[0] * 0.45f), to255(wood[1] * 0.9f), to255(wood[2] * 0.9f), 255}},
        {"material colour alone", {0.5f, 0.5f, 0.5f, 1}, false, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1},
         {to255(0.45f), to255(0.45f), to255(0.45f), 255}},
        {"found: emission added", {1, 1, 1, 1}, true, {0.3f, 0.2f, 0}, {0, 0, 0}, {-1, -1, -1},
         {to255(wood[0] * 0.9f + 0.3f), to255(wood[1] * 0.9f + 0.2f), to255(wood[2] * 0.9f), 255}},
        // A side face takes half the sky's ambient (0.3) and half the ground's (0).
        {"hemisphere ambient on a side face", {1, 1, 1, 1}, true, {0, 0, 0}, {0, 180, 0}, {0, 0, 0},
         {to255(wood[0] * 0.15f), to255(wood[1] * 0.15f), to255(wood[2] * 0.15f), 255}},
    };
    for (const Case& c : cases) {
        freshEngine();
        camera("Cam", {0, 0.4f, -10}, {0, 0, 1, 1}, {0, 0, 0, 1});
        GameObject& go = engine_->scene().createObject("Chest");
        auto& r = go.addComponent<engine::MeshRenderer>();
        r.mesh = "chest_plain";
        auto m = std::make_shared<engine::Material>();
        m->name = "model";
        m->color = c.color;
        m->vertexColors = c.vertexColors;
        m->emission = c.emission;
        r.setMaterial(m);
        light(c.lightEuler).groundAmbient = c.groundAmbient;
        render();
        expectNear(at(kW / 2, kH / 2), c.want, 3, c.name);
    }
}

// PNG images named by on-screen images and sprites draw with their alpha: the top half of
// the test image is opaque red, the bottom half clear. A name that does not load draws as a
// plain quad of the tint.
// A model draws its full level from 32 pixels across, its middle one down to 12 and its
// coarsest below, as each view sees it: the keyword objects keep their shapes at game size.
TEST_F(GlRendererTest, AModelsLevelFollowsItsSizeInEachView) {
    const engine::Model* elephant = engine::modelByName(SPOTFAKE_SOURCE_ASSETS, "elephant");
    ASSERT_NE(elephant, nullptr);
    ASSERT_EQ(elephant->lods.size(), 3u);
    const float diagonal = glm::length(elephant->boundsMax - elephant->boundsMin);
    auto triangles = [&](int level) { return static_cast<long>(elephant->lods[static_cast<std::size_t>(level)].indices.size() / 3); };
    struct Case {
        float pixels;  // the model's diagonal on screen
        int level;
    };
    for (const Case& c : {Case{40, 0}, Case{33, 0}, Case{31, 1}, Case{13, 1}, Case{11, 2}}) {
        SCOPED_TRACE(std::to_string(c.pixels) + " px");
        freshEngine();
        // One view at 45 px a unit (size 2 over 180 px); the other shows nothing.
        camera("Near", {0, 0, -10}, {0, 0, 1, 1}, {0, 0, 0, 1});
        camera("Far", {500, 0, -10}, {0, 0, 0.1f, 0.1f}, {0, 0, 0, 1}, 1);
        GameObject& go = engine_->scene().createObject("Elephant");
        go.transform().setLocalScale(glm::vec3(c.pixels / (45 * diagonal)));
        go.addComponent<engine::MeshRenderer>().mesh = "elephant";
        render();
        EXPECT_EQ(renderer_->meshTrianglesLastFrame(), triangles(c.level));
    }
}

TEST_F(GlRendererTest, PngImagesDrawInControlsAndSprites) {
    auto dir = std::filesystem::temp_directory_path() / ("spotfake-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Images");
    const int side = 8;
    std::vector<std::uint8_t> png(side * side * 4, 0);
    for (int y = 0; y < side / 2; ++y)
        for (int x = 0; x < side; ++x) {
            png[(y * side + x) * 4 + 0] = 255;
            png[(y * side + x) * 4 + 3] = 255;
        }
    std::string why;
    ASSERT_TRUE(engine::writePng(dir / "Images" / "half.png", side, side, png, why)) << why;
    freshEngine(dir);

    camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {1, 1, 1, 1});
    GameObject& world = engine_->scene().createObject("Sprite");
    world.transform().setPosition({-1.5f, 0, 0});
    auto& sprite = world.addComponent<engine::SpriteRenderer>();
    sprite.sprite = "Images/half.png";
    sprite.size = {2, 2};  // 90 px a side, centred at x = 160 - 67
    GameObject& missing = engine_->scene().createObject("Missing");
    missing.transform().setPosition({1.5f, 1.2f, 0});
    auto& plain = missing.addComponent<engine::SpriteRenderer>();
    plain.sprite = "Images/none.png";
    plain.color = {0, 0, 1, 1};
    plain.size = {0.5f, 0.5f};
    GameObject& canvas = engine_->scene().createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    GameObject& icon = engine_->scene().createObject("Icon", &canvas.transform());
    auto& rt = icon.addComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.75f, 0.5f};
    rt.sizeDelta = {480, 480};  // 80 px a side at this screen's 1/6 scale
    icon.addComponent<engine::Image>().sprite = "Images/half.png";
    render();
    std::filesystem::remove_all(dir);

    const int spriteX = kW / 2 - 67, iconX = kW * 3 / 4;
    expectNear(at(spriteX, kH / 2 - 25), {255, 0, 0, 255}, 2, "sprite: the opaque half");
    expectNear(at(spriteX, kH / 2 + 25), {255, 255, 255, 255}, 2, "sprite: the clear half shows the sky");
    expectNear(at(iconX, kH / 2 - 20), {255, 0, 0, 255}, 2, "image: the opaque half");
    expectNear(at(iconX, kH / 2 + 20), {255, 255, 255, 255}, 2, "image: the clear half");
    expectNear(at(kW / 2 + 67, kH / 2 - 54), {0, 0, 255, 255}, 2, "an image that does not load: a plain quad");
}

// A pulsing material draws a bright rim beyond its object's outline; a plain one does not.
TEST_F(GlRendererTest, PulsingMaterialDrawsARimAroundItsObject) {
    for (bool pulse : {false, true}) {
        SCOPED_TRACE(pulse ? "pulsing" : "plain");
        SetUp();
        camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {0, 0, 1, 1});
        auto& r = box("Found", {0, 0, 0}, {0.2f, 0.6f, 0.2f, 1}, {1, 0.6f, 0.1f});
        auto material = std::make_shared<engine::Material>(*r.material());
        material->pulse = pulse;
        r.setMaterial(material);
        render();
        // The box is 90 px tall about the centre; 6 px above its top edge lies the rim.
        Rgba above = at(kW / 2, kH / 2 - 51);
        if (pulse) {
            EXPECT_GT(above.r, 200) << "the rim";
            EXPECT_LT(above.b, 235) << "the rim";
        } else {
            expectNear(above, {0, 0, 255, 255}, 1, "the sky");
        }
        Rgba centre = at(kW / 2, kH / 2);
        EXPECT_GT(centre.r, 200) << "the object glows in its emission";
    }
}

// A found object shares its mesh with props that are not found: painted, it batches apart,
// and the props of its mesh still draw where they stand (both batches' instances once sat
// in the mesh's one buffer, and the last one uploaded drew for both).
TEST_F(GlRendererTest, AFoundObjectLeavesTheOthersOfItsMeshWhereTheyStand) {
    camera("Cam", {0, 0, -10}, {0, 0, 1, 1}, {0, 0, 1, 1});  // 45 px per unit
    const float xs[3] = {-2, 0, 2};
    for (int i = 0; i < 3; ++i) {
        auto& r = box("Prop" + std::to_string(i), {xs[i], 0, 0}, {0, 0, 0, 1}, {0, 1, 0});  // green by emission alone
        r.transform().setLocalScale(glm::vec3(0.6f));
        if (i == 1) {
            auto found = std::make_shared<engine::Material>(*r.material());
            found->pulse = true;
            found->emission = {1, 0.3f, 0};
            r.setMaterial(found);
        }
    }
    render();
    for (int i : {0, 2}) {
        const Rgba prop = at(kW / 2 + static_cast<int>(xs[i] * 45), kH / 2);
        EXPECT_GT(prop.g, 200) << "prop " << i << " drawn where it stands";
        EXPECT_LT(prop.b, 60) << "prop " << i << " drawn where it stands";
    }
    EXPECT_GT(at(kW / 2, kH / 2).r, 200) << "the found one glows";
}
