// OffscreenSuite: one GL context of a suite's frame size and the renderer on it, made once for
// the whole suite (a context costs more than most of the tests that draw on it). A test skips
// where no context can be had and fails where the renderer would not start.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/sdlOffscreen.h"
#include "engine/render/glRenderer.h"

namespace test {

template <int Width, int Height>
class OffscreenSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context_ = engine::OffscreenGl::create(Width, Height, why_).release();
        if (!context_) return;
        renderer_ = new engine::GlRenderer;
        if (!renderer_->init(why_)) {
            delete renderer_;
            renderer_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
        delete context_;
        context_ = nullptr;
    }
    // A fixture's own SetUp calls this first and returns when `IsSkipped() || HasFatalFailure()`.
    void SetUp() override {
        if (!context_) GTEST_SKIP() << "no GL context: " << why_;
        ASSERT_NE(renderer_, nullptr) << "renderer init failed: " << why_;
    }

    // Pixels (RGBA) where two pictures of one size differ by more than a rounding in any colour.
    static int differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(a[i + c] - b[i + c]) > 24) {
                    ++n;
                    break;
                }
        return n;
    }

    static inline engine::OffscreenGl* context_ = nullptr;
    static inline engine::GlRenderer* renderer_ = nullptr;
    static inline std::string why_;
};

}  // namespace test
