// Levels of detail: which level of a mesh to draw for the size it shows on screen.
//
// Level 0 is the finest. Level k is meant for objects up to lodMaxPixels(k) pixels across
// (128, 64, 32, ... : each level serves half the size of the one before), and a mesh's
// level k is made so that, drawn that large, it departs from the true shape by at most
// about half a pixel: lodMaxError(k) of its size. A switch between levels then moves no
// edge by more than a pixel, so zooming shows no popping. Meshes with fewer levels draw
// their coarsest for anything smaller.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kLodFinestPixels = 128;  // level 0 serves this size and above
constexpr float kLodErrorPixels = 0.5f;  // what a level may depart from the shape, at its largest

// Pixels per world unit in a view of `orthographicSize` (half the view height in units)
// drawn `viewportHeightPixels` high.
inline float pixelsPerUnit(float orthographicSize, float viewportHeightPixels) {
    return orthographicSize > 0 ? viewportHeightPixels / (2 * orthographicSize) : 0;
}

// The largest size in pixels that level `level` serves (level 0: every size).
inline float lodMaxPixels(int level) {
    return kLodFinestPixels / static_cast<float>(1 << std::clamp(level, 0, 30));
}
// The departure from the true shape a mesh's level may have, as a fraction of its size.
inline float lodMaxError(int level) { return kLodErrorPixels / lodMaxPixels(level); }

// The level (0 .. levels - 1) for an object `worldSize` units across seen at
// `pixelsPerUnit`. A size or scale that is not a positive finite number gets the finest.
inline int lodLevel(float worldSize, float pixelsPerUnit, int levels) {
    float pixels = worldSize * pixelsPerUnit;
    if (levels <= 1 || !(pixels > 0) || !std::isfinite(pixels)) return 0;
    // Coarser while the object fits within the next level's size.
    int level = 0;
    while (level + 1 < levels && pixels <= lodMaxPixels(level + 1)) ++level;
    return level;
}

// The models of Assets/Models carry levels cut to a half and a quarter of their triangles
// (not to an error bound), so they switch at fixed sizes that keep a keyword object whole
// wherever a player looks for it: full detail from kModelFullPixels, the coarsest below
// kModelCoarsePixels. Never above `levels` - 1; no size at all gets the coarsest.
inline constexpr float kModelFullPixels = 32;
inline constexpr float kModelCoarsePixels = 12;
inline int modelLodLevel(float worldSize, float pixelsPerUnit, int levels = 3) {
    const float pixels = worldSize * pixelsPerUnit;
    int level = pixels >= kModelFullPixels ? 0 : pixels >= kModelCoarsePixels ? 1 : 2;
    return std::clamp(level, 0, std::max(0, levels - 1));
}

}  // namespace engine
