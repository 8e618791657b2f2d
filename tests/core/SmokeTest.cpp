/*
 * Steps a default-configured engine once and expects one counted frame.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

TEST(Smoke, EngineRunsAFrame) {
    engine::Engine e(engine::EngineConfig{});
    e.frame(1.0 / 60);
    EXPECT_EQ(e.time().frameCount, 1);
}
