// An island's backdrops drawn only where they show (the side an open tube, the side in the sea
// stopping under the water, the sea a ring round the island) look the same as the whole
// shapes from every angle the views orbit to, at every zoom and pan: no gap shows sky.
#include "desktop/OffscreenSuite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/glRenderer.h"
#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kW = 640, kH = 360;
// The island as the stage scenes build it: a ground 39 units across and 0.4 thick on a side
// 0.97 as wide, and for an island in the sea a sea 1.22 as wide at a little under the top.
constexpr float kGround = 39;
constexpr float kRigRadius = 28, kRigHeight = 0.8f;  // the views' rig: 28 out, 0.8 of that up

struct Island {
    std::unique_ptr<engine::Engine> engine;
    engine::Camera* camera = nullptr;
    engine::GameObject* rig = nullptr;

    // `cut`: the side a tube and the sea a ring; else both whole cylinders, as drawn before.
    Island(bool sea, bool cut) {
        engine::EngineConfig config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        engine = std::make_unique<engine::Engine>(config);
        auto& scene = engine->scene();
        rig = &scene.createObject("Camera");
        camera = &rig->addComponent<engine::Camera>();
        camera->backgroundColor = {0.62f, 0.85f, 0.97f, 1};
        auto& sun = scene.createObject("Sun");
        sun.transform().setEulerAngles({50, -30, 0});
        sun.addComponent<engine::Light>();
        auto part = [&](const char* name, const char* mesh, float y, glm::vec3 scale, glm::vec4 color) {
            auto& go = scene.createObject(name);
            go.transform().setPosition({0, y, 0});
            go.transform().setLocalScale(scale);
            auto& r = go.addComponent<engine::MeshRenderer>();
            r.mesh = mesh;
            auto m = std::make_shared<engine::Material>();
            m->color = color;
            r.setMaterial(std::move(m));
        };
        part("Ground", "cylinder", -0.2f, {kGround, 0.4f, kGround}, {0.93f, 0.84f, 0.6f, 1});
        const float sideBottom = cut && sea ? -1.2f : -2.8f;
        part("Island Side", cut ? "tube" : "cylinder", (-0.4f + sideBottom) / 2,
             {kGround * 0.97f, -0.4f - sideBottom, kGround * 0.97f}, {0.8f, 0.68f, 0.46f, 1});
        if (sea) part("Sea", cut ? "ring" : "cylinder", -1, {kGround * 1.22f, 0.2f, kGround * 1.22f}, {0.18f, 0.48f, 0.78f, 1});
    }

    // The rig `degrees` round the island, zoomed to `size`, panned `pan` units to the right.
    void look(float degrees, float size, float pan) {
        const float a = glm::radians(degrees);
        auto& t = rig->transform();
        t.setPosition({std::cos(a) * kRigRadius, kRigHeight * kRigRadius, std::sin(a) * kRigRadius});
        t.lookAt(glm::vec3(0));
        t.setPosition(t.position() + t.right() * pan);
        camera->orthographicSize = size;
    }
};

class GlBackdropCutTest : public test::OffscreenSuite<kW, kH> {
protected:
    static std::vector<std::uint8_t> picture(Island& island) {
        renderer_->render(*island.engine, kW, kH);
        return renderer_->readPixels(kW, kH);
    }
    // Pixels of the island's sky colour.
    static int skyPixels(const std::vector<std::uint8_t>& pixels) {
        int sky = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (std::abs(pixels[i] - 158) <= 2 && std::abs(pixels[i + 1] - 217) <= 2 && std::abs(pixels[i + 2] - 247) <= 2) ++sky;
        return sky;
    }
};

// Round the whole orbit at the closest, the opening and the farthest zoom, centred and panned
// to the island's rim: the cut backdrops draw the picture the whole ones do.
TEST_F(GlBackdropCutTest, CutBackdropsLookLikeWholeOnesFromEveryView) {
    struct View {
        float size, pan;
    };
    const View views[] = {{5, 0}, {10.9f, 0}, {20, 0}, {25, 0}, {5, 17}, {10.9f, -15}, {25, 20}};
    for (bool sea : {true, false}) {
        Island whole(sea, false), cut(sea, true);
        for (const View& v : views)
            for (float degrees = 0; degrees < 360; degrees += 22.5f) {
                SCOPED_TRACE(std::string(sea ? "sea" : "sky") + " around, " + std::to_string(degrees) + " degrees, size " +
                             std::to_string(v.size) + ", pan " + std::to_string(v.pan));
                whole.look(degrees, v.size, v.pan);
                cut.look(degrees, v.size, v.pan);
                const auto a = picture(whole);
                const auto b = picture(cut);
                EXPECT_LE(differingPixels(a, b), 2);
                // Zoomed in the island fills the view; farther out the sky shows round it.
                if (v.size == 5 && v.pan == 0) EXPECT_EQ(skyPixels(b), 0);
                if (v.size >= 20) EXPECT_GT(skyPixels(b), 0);
                if (v.pan == 0 && v.size <= 10.9f) EXPECT_LT(skyPixels(b), kW * kH / 4);
            }
    }
}

}  // namespace
