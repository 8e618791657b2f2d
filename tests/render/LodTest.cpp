#include "engine/render/Lod.h"

#include <cmath>
#include <gtest/gtest.h>

using engine::modelLodLevel;

// A model's level by pixels on screen: full detail from 32 pixels, the coarsest below 12, never
// past a model's last level.
TEST(Lod, ModelLevelBySizeOnScreen) {
    struct Case {
        float size, pixelsPerUnit;
        int levels, want;
    };
    const Case cases[] = {
        {2.0f, 21.6f, 3, 0},    // a keyword object at the opening zoom
        {1.0f, 32.0f, 3, 0},    // exactly the full-detail size
        {1.0f, 31.9f, 3, 1},
        {1.0f, 12.0f, 3, 1},
        {1.0f, 11.9f, 3, 2},
        {3.0f, 1.0f, 3, 2},     // far out
        {3.0f, 1.0f, 2, 1},     // a model with two levels keeps its coarsest
        {3.0f, 1.0f, 1, 0},
        {0.0f, 21.6f, 3, 2},
        {NAN, 21.6f, 3, 2},     // no size: the cheapest
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelLodLevel(c.size, c.pixelsPerUnit, c.levels), c.want) << c.size << " units at " << c.pixelsPerUnit;
}
