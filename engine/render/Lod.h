// Level of detail by size on screen: a pure rule shared by every renderer.
//
// An object `worldSize` units across, seen at `pixelsPerUnit` (the viewport's height in
// pixels over the orthographic view's height in units), covers worldSize * pixelsPerUnit
// pixels. Level 0 (full detail) from kLodFullPixels up, level 1 down to kLodCoarsePixels,
// level 2 below: at the opening zoom (about 22 pixels a unit) a keyword object of 1.5 units
// or more is drawn in full.
#pragma once

namespace engine {

inline constexpr float kLodFullPixels = 32;
inline constexpr float kLodCoarsePixels = 12;

// 0, 1 or 2; never above `levels` - 1 (a model with fewer levels keeps its coarsest).
constexpr int lodLevel(float worldSize, float pixelsPerUnit, int levels = 3) {
    const float pixels = worldSize * pixelsPerUnit;
    int level = pixels >= kLodFullPixels ? 0 : pixels >= kLodCoarsePixels ? 1 : 2;
    if (level > levels - 1) level = levels - 1;
    return level < 0 ? 0 : level;
}

}  // namespace engine
