// Two views of one diorama drawn as one (what both show alike drawn once and copied): the
// picture is the one the views drawn whole make, on a diorama built in code and on the game's
// own stages; views that do not agree are each drawn whole.
#include "desktop/OffscreenSuite.h"
#include "support/StageDifferences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Runner.h"
#include "engine/platform/sdlOffscreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/glRenderer.h"
#include "engine/runtime/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kW = 640, kH = 360;

class GlSharedViewsTest : public test::OffscreenSuite<kW, kH> {
protected:
    void TearDown() override {
        if (renderer_) renderer_->setSharedViews(false);
    }

    struct Frame {
        std::vector<std::uint8_t> pixels;
        int drawCalls = 0, shared = 0;
        long triangles = 0;
    };
    static Frame draw(engine::Engine& engine, bool shared) {
        renderer_->setSharedViews(shared);
        renderer_->render(engine, kW, kH);
        Frame f;
        f.pixels = renderer_->readPixels(kW, kH);
        f.drawCalls = renderer_->drawCallsLastFrame();
        f.shared = renderer_->sharedInstancesLastFrame();
        f.triangles = renderer_->meshTrianglesLastFrame();
        return f;
    }
    static int differingPixels(const Frame& a, const Frame& b) {
        return OffscreenSuite::differingPixels(a.pixels, b.pixels);
    }
};

// A diorama twice, 100 units apart, each under its own camera turned down at it: the ground
// and 59 props alike in both, and a difference of each sort: moved, recoloured, gone from the right,
// added on the right; a see-through prop and a found (glowing) one in both.
struct TwinDioramas {
    std::unique_ptr<engine::Engine> engine;
    engine::Camera* cameras[2] = {};
    static constexpr int kAlike = 60;

    TwinDioramas() {
        engine::EngineConfig config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        engine = std::make_unique<engine::Engine>(config);
        auto& scene = engine->scene();
        const float xs[2] = {-50, 50};
        for (int view = 0; view < 2; ++view) {
            auto& go = scene.createObject(view ? "Right" : "Left");
            go.transform().setPosition({xs[view], 9, -12});
            go.transform().setEulerAngles({35, 20, 0});
            auto& c = go.addComponent<engine::Camera>();
            c.rect = {0.5f * static_cast<float>(view), 0, 0.5f, 1};
            c.orthographicSize = 8;  // the whole diorama in view
            c.backgroundColor = {0.7f, 0.85f, 0.8f, 1};
            cameras[view] = &c;
        }
        auto& sun = scene.createObject("Sun");
        sun.transform().setEulerAngles({50, -30, 0});
        sun.addComponent<engine::Light>();
        const char* meshes[] = {"sphere", "cylinder", "sphere", "cone"};
        auto material = [](glm::vec4 color, bool pulse = false) {
            auto m = std::make_shared<engine::Material>();
            m->color = color;
            m->pulse = pulse;
            if (pulse) m->emission = {1, 0.6f, 0.1f};
            return m;
        };
        auto ground = material({0.45f, 0.7f, 0.35f, 1});
        auto prop = [&](int view, const std::string& name, const char* mesh, glm::vec3 at, std::shared_ptr<engine::Material> m) {
            auto& go = scene.createObject(name + (view ? "(True)" : "(Fake)"));
            go.transform().setPosition(at + glm::vec3(xs[view], 0, 0));
            go.transform().setEulerAngles({0, 17.0f * at.x, 0});
            go.transform().setLocalScale(glm::vec3(0.85f));
            auto& r = go.addComponent<engine::MeshRenderer>();
            r.mesh = mesh;
            r.setMaterial(std::move(m));
        };
        for (int view = 0; view < 2; ++view) {
            auto& floor = scene.createObject(view ? "Ground(True)" : "Ground(Fake)");
            floor.transform().setPosition({xs[view], -0.5f, 0});
            floor.transform().setLocalScale({12, 0.2f, 12});
            auto& r = floor.addComponent<engine::MeshRenderer>();
            r.mesh = "box";
            r.setMaterial(ground);
            for (int i = 0; i < kAlike - 1; ++i)
                prop(view, "Prop" + std::to_string(i), meshes[i % 4],
                     {static_cast<float>(i % 10) * 0.9f - 4, 0, static_cast<float>(i / 10) * 1.0f - 3},
                     material({0.3f + 0.1f * static_cast<float>(i % 5), 0.5f, 0.8f - 0.1f * static_cast<float>(i % 4), 1}));
            prop(view, "Moved", "box", {view ? 3.2f : 2.2f, 0, 3.5f}, material({0.9f, 0.3f, 0.2f, 1}));
            prop(view, "Recoloured", "sphere", {-3.5f, 0, 3.5f}, material(view ? glm::vec4(0.2f, 0.3f, 0.9f, 1) : glm::vec4(0.9f, 0.9f, 0.2f, 1)));
            if (view == 0) prop(view, "Gone", "cylinder", {0, 0, 3.6f}, material({0.8f, 0.2f, 0.8f, 1}));
            if (view == 1) prop(view, "Added", "cone", {-1.5f, 0, 4.2f}, material({0.2f, 0.2f, 0.2f, 1}));
            prop(view, "Glass", "sphere", {1, 0.8f, -4.5f}, material({0.6f, 0.8f, 1, 0.5f}));
            prop(view, "Found", "cone", {-2.5f, 0, -4.6f}, material({1, 1, 1, 1}, true));
        }
    }
};

// The shared picture is the whole one, to a rounding: each difference where it stands in its
// own view, the see-through and found props over the copy, with far fewer triangles.
TEST_F(GlSharedViewsTest, TwinViewsDrawOnceTheSamePicture) {
    TwinDioramas twins;
    const Frame whole = draw(*twins.engine, false);
    const Frame shared = draw(*twins.engine, true);
    EXPECT_EQ(whole.shared, 0);
    // The ground and the props alike; the differences, the glass and the found prop stay apart.
    EXPECT_GE(shared.shared, TwinDioramas::kAlike - 3) << "a few stand outside the views";
    EXPECT_LE(shared.shared, TwinDioramas::kAlike);
    EXPECT_LE(differingPixels(whole, shared), 4);
    EXPECT_LT(shared.triangles, whole.triangles * 6 / 10);
    // Something was drawn in each view: not two empty skies alike.
    int sky = 0;
    for (std::size_t i = 0; i + 3 < shared.pixels.size(); i += 4)
        if (shared.pixels[i] == whole.pixels[0] && shared.pixels[i + 1] == whole.pixels[1]) ++sky;
    EXPECT_LT(sky, kW * kH * 3 / 4);
}

// Where the cameras do not agree, nothing is shared and each view is drawn whole.
TEST_F(GlSharedViewsTest, ViewsThatDisagreeAreEachDrawnWhole) {
    struct Case {
        const char* what;
        std::function<void(TwinDioramas&)> change;
    };
    const Case cases[] = {
        {"the right view a pixel narrower", [](TwinDioramas& t) { t.cameras[1]->rect.z -= 1.0f / kW; }},
        {"the right camera turned a degree", [](TwinDioramas& t) {
             auto& tr = t.cameras[1]->transform();
             tr.setEulerAngles(tr.eulerAngles() + glm::vec3(0, 1, 0));
         }},
        {"the right camera zoomed", [](TwinDioramas& t) { t.cameras[1]->orthographicSize = 8.5f; }},
        {"another sky on the right", [](TwinDioramas& t) { t.cameras[1]->backgroundColor = {0.2f, 0.2f, 0.3f, 1}; }},
        {"the right view half off the screen", [](TwinDioramas& t) { t.cameras[1]->rect.x = 0.75f; }},
        {"the views overlapping", [](TwinDioramas& t) { t.cameras[1]->rect.x = 0.4f; }},
    };
    for (const Case& c : cases) {
        TwinDioramas twins;
        c.change(twins);
        const Frame whole = draw(*twins.engine, false);
        const Frame shared = draw(*twins.engine, true);
        EXPECT_EQ(shared.shared, 0) << c.what;
        EXPECT_EQ(differingPixels(whole, shared), 0) << c.what;
    }
}

// Every stage of both worlds, mid-play with three differences found and glowing, orbited and
// zoomed, and in its clear (zoomed out, circling under the fade): shared, the picture is the
// one drawn whole, and most of what the views show is drawn once.
TEST_F(GlSharedViewsTest, EveryStageLooksTheSameShared) {
    for (bool forest : {true, false})
        for (int stage = 1; stage <= 5; ++stage)
            for (const char* moment : {"play", "clear"}) {
                const std::string name = std::string(forest ? "forest" : "sea") + std::to_string(stage) + " " + moment;
                SCOPED_TRACE(name);
                const auto differences = test::stageDifferences(SPOTFAKE_SOURCE_ASSETS, forest, stage);
                ASSERT_EQ(differences.size(), 5u);
                std::string text = "prefs stage[" + std::to_string(stage) + "] " + std::to_string(stage) + "\nwait 4.5\n";
                const bool play = std::string(moment) == "play";
                for (std::size_t i = 0; i < (play ? 3u : 5u); ++i) text += "tap-object " + differences[i] + "\nwait 0.3\n";
                text += play ? "key D 0.4\nkey W 0.3\nframes 2\n" : "wait 5.2\n";
                std::string why;
                auto script = engine::parseRunnerScript(text, why);
                ASSERT_TRUE(script) << why;
                test::TempDir data;
                engine::RunnerOptions options;
                options.assetsDir = SPOTFAKE_SOURCE_ASSETS;
                options.dataDir = data.path;
                options.scene = forest ? "F_Stage1(Test)" : "Sea_Stage(Test)";
                options.logFile = "/dev/null";
                options.screenWidth = kW;
                options.screenHeight = kH;
                Frame whole, shared;
                engine::RunnerHooks hooks;
                hooks.finished = [&](engine::Engine& e) {
                    whole = draw(e, false);
                    shared = draw(e, true);
                };
                ASSERT_EQ(engine::runScript(*script, options, hooks), 0);
                EXPECT_LE(differingPixels(whole, shared), 12);
                EXPECT_GT(shared.shared, 20) << "the diorama's props drawn once";
                EXPECT_LT(shared.triangles, whole.triangles * 3 / 4) << "the vertex work of the props alike drawn once";
                EXPECT_LT(shared.drawCalls, whole.drawCalls);
            }
}

}  // namespace
