// Each view's still props merged into one mesh: the picture is the one every batch drawn by
// itself makes, on the game's stages and as props move, glow when found or are hidden, and
// the merge spares draw calls.
#include "desktop/OffscreenSuite.h"
#include "support/StageDifferences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Runner.h"
#include "engine/render/Renderers.h"
#include "engine/render/glRenderer.h"
#include "engine/runtime/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 640, kH = 360;

class GlStillMergeTest : public test::OffscreenSuite<kW, kH> {
protected:
    void TearDown() override {
        if (renderer_) renderer_->setMergeStill(true);
    }
    struct Frame {
        std::vector<std::uint8_t> pixels;
        int drawCalls = 0;
    };
    // A headless run of a stage scene at this suite's size, its data in `data`.
    static engine::RunnerOptions stageRun(bool forest, const test::TempDir& data) {
        engine::RunnerOptions options;
        options.assetsDir = SPOTFAKE_SOURCE_ASSETS;
        options.dataDir = data.path;
        options.scene = forest ? "F_Stage1(Test)" : "Sea_Stage(Test)";
        options.logFile = "/dev/null";
        options.screenWidth = kW;
        options.screenHeight = kH;
        return options;
    }
    // A few frames of the same moment, so that the still props have merged, then the picture.
    static Frame draw(engine::Engine& engine, bool merge) {
        renderer_->setMergeStill(merge);
        for (int i = 0; i < 4; ++i) renderer_->render(engine, kW, kH);
        Frame f;
        f.pixels = renderer_->readPixels(kW, kH);
        f.drawCalls = renderer_->drawCallsLastFrame();
        return f;
    }
    static int differingPixels(const Frame& a, const Frame& b) {
        return OffscreenSuite::differingPixels(a.pixels, b.pixels);
    }
    // Pixels where two pictures differ by more than one level in a colour channel.
    static int pixelsOverOneLevel(const Frame& a, const Frame& b) {
        int n = 0;
        for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > 1) {
                    ++n;
                    break;
                }
        return n;
    }
};

// Every stage mid-play, two differences found and glowing: merged, the same picture in far
// fewer calls; then a merged prop moved, hidden, found (glowing), each drawn as it now is.
TEST_F(GlStillMergeTest, StagesLookTheSameMergedAndChangesShow) {
    for (bool forest : {true, false})
        for (int stage = 1; stage <= 5; stage += 2) {
            SCOPED_TRACE(std::string(forest ? "forest" : "sea") + std::to_string(stage));
            const auto differences = test::stageDifferences(SPOTFAKE_SOURCE_ASSETS, forest, stage);
            ASSERT_EQ(differences.size(), 5u);
            std::string text = "prefs stage[" + std::to_string(stage) + "] " + std::to_string(stage) + "\nwait 4.5\n";
            for (std::size_t i = 0; i < 2; ++i) text += "tap-object " + differences[i] + "\nwait 0.3\n";
            std::string why;
            auto script = engine::parseRunnerScript(text, why);
            ASSERT_TRUE(script) << why;
            test::TempDir data;
            const engine::RunnerOptions options = stageRun(forest, data);
            engine::RunnerHooks hooks;
            hooks.finished = [&](engine::Engine& e) {
                const Frame whole = draw(e, false), merged = draw(e, true);
                EXPECT_LE(differingPixels(whole, merged), 12);
                EXPECT_LT(merged.drawCalls, whole.drawCalls / 2) << "the still props drawn in one call a view";
                // A merged prop, changed: moved, then hidden, then glowing as a found one. The
                // stage's ground: a backdrop, merged, and large on screen.
                engine::MeshRenderer* renderer = nullptr;
                for (engine::MeshRenderer* r : e.scene().componentsOfType<engine::MeshRenderer>())
                    if (r->gameObject().activeInHierarchy() && r->isVisible() && r->gameObject().name().rfind("Ground", 0) == 0 &&
                        r->material() && !r->material()->pulse)
                        renderer = r;
                ASSERT_NE(renderer, nullptr);
                engine::GameObject* prop = &renderer->gameObject();
                // Each change made while merged; the picture a few frames on against the one
                // drawn unmerged.
                const auto step = [&](const char* what, const std::function<void()>& change) {
                    SCOPED_TRACE(what);
                    draw(e, true);
                    change();
                    const Frame b = draw(e, true), a = draw(e, false);
                    EXPECT_LE(differingPixels(a, b), 12);
                    EXPECT_GT(differingPixels(a, merged), 12) << "the change shows";
                };
                step("moved", [&] { prop->transform().setPosition(prop->transform().position() + glm::vec3(2.5f, 0, 2.5f)); });
                step("hidden", [&] { renderer->setVisible(false); });
                step("found", [&] {
                    renderer->setVisible(true);
                    auto glow = std::make_shared<engine::Material>();
                    glow->pulse = true;
                    glow->emission = {1, 0.2f, 0.8f};
                    renderer->setMaterial(glow);
                });
            };
            ASSERT_EQ(engine::runScript(*script, options, hooks), 0);
        }
}

// The merged props carry their colours lit: to within a level of a channel the colours the
// mesh program lights them with, under the start fade and in play, and lit again when the
// sun turns (each stage sets its own).
TEST_F(GlStillMergeTest, MergedColoursAreTheLitOnesAndFollowTheSun) {
    struct Case {
        bool forest;
        int stage;
        const char* moment;  // the script after the stage's prefs
    };
    const Case cases[] = {
        {true, 2, "wait 1\n"},     // the start fade over the views
        {false, 4, "wait 4.5\n"},  // in play
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forest ? "forest" : "sea") + std::to_string(c.stage) + " " + c.moment);
        std::string why;
        auto script = engine::parseRunnerScript(
            "prefs stage[" + std::to_string(c.stage) + "] " + std::to_string(c.stage) + "\n" + c.moment, why);
        ASSERT_TRUE(script) << why;
        test::TempDir data;
        const engine::RunnerOptions options = stageRun(c.forest, data);
        engine::RunnerHooks hooks;
        hooks.finished = [&](engine::Engine& e) {
            const Frame whole = draw(e, false), merged = draw(e, true);
            ASSERT_LT(merged.drawCalls, whole.drawCalls / 2) << "the still props merged";
            // Edges may round a pixel the other way: the corners are placed on the CPU.
            EXPECT_LE(pixelsOverOneLevel(whole, merged), 12);
            auto lights = e.scene().componentsOfType<engine::Light>();
            ASSERT_FALSE(lights.empty());
            engine::Transform& sun = lights.front()->transform();
            sun.setLocalEulerAngles(sun.localEulerAngles() + glm::vec3(25, 70, 0));
            const Frame turned = draw(e, true), turnedWhole = draw(e, false);
            EXPECT_LT(turned.drawCalls, turnedWhole.drawCalls / 2) << "merged again under the new light";
            EXPECT_LE(pixelsOverOneLevel(turnedWhole, turned), 12);
            EXPECT_GT(pixelsOverOneLevel(turned, merged), 1000) << "the turned sun shows";
        };
        ASSERT_EQ(engine::runScript(*script, options, hooks), 0);
    }
}

}  // namespace
