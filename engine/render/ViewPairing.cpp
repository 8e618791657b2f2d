/*
 * Matches the instances of two views greedily. The second list is reached through an index sorted
 * by kind and camera-space x, so each instance of the first searches only a narrow window of it,
 * and transformReach decides whether a candidate lies close enough.
 */
#include "engine/render/ViewPairing.h"

#include <algorithm>
#include <cmath>

namespace engine {

float transformReach(const glm::mat4& a, const glm::mat4& b, float radius) {
    // |(A - B) p + (ta - tb)| <= |A - B|_F |p| + |ta - tb| for every |p| <= radius.
    float linear = 0;
    // Only the 3x3 part scales with the radius: for a pure shift of 0.5 this sum is 0 and the
    // result 0.5, whatever the radius.
    for (int c = 0; c < 3; ++c) {
        const glm::vec3 d = glm::vec3(a[c]) - glm::vec3(b[c]);
        linear += glm::dot(d, d);
    }
    return std::sqrt(linear) * std::max(radius, 0.0f) + glm::length(glm::vec3(a[3]) - glm::vec3(b[3]));
}

std::vector<std::pair<int, int>> pairViewInstances(const std::vector<ViewInstance>& a, const std::vector<ViewInstance>& b,
                                                   float tolerance) {
    std::vector<std::pair<int, int>> pairs;
    // Negated so that a NaN tolerance also gives no pairs.
    if (a.empty() || b.empty() || !(tolerance >= 0)) return pairs;
    // b by kind, then by where it stands across the camera: a twin is then among the few
    // whose x lies within the tolerance.
    std::vector<int> order(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) order[i] = static_cast<int>(i);
    auto key = [&](int i) { return std::pair{b[static_cast<std::size_t>(i)].kind, b[static_cast<std::size_t>(i)].toCamera[3].x}; };
    // Candidates are met by rising x; the stable sort keeps those of equal x in the order of `b`.
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return key(l) < key(r); });
    std::vector<bool> taken(b.size(), false);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ViewInstance& mine = a[i];
        const float x = mine.toCamera[3].x;
        if (!std::isfinite(x)) continue;
        auto first = std::lower_bound(order.begin(), order.end(), std::pair{mine.kind, x - tolerance},
                                      [&](int j, const std::pair<std::uint32_t, float>& v) { return key(j) < v; });
        for (auto it = first; it != order.end(); ++it) {
            const auto j = static_cast<std::size_t>(*it);
            const ViewInstance& theirs = b[j];
            // The x gap is part of the reach, so nothing past this window could pass the test
            // below.
            if (theirs.kind != mine.kind || theirs.toCamera[3].x > x + tolerance) break;
            if (taken[j] || theirs.look != mine.look) continue;
            // The larger radius bounds both meshes, and the negation rejects a NaN reach.
            if (!(transformReach(mine.toCamera, theirs.toCamera, std::max(mine.radius, theirs.radius)) <= tolerance)) continue;
            taken[j] = true;
            pairs.emplace_back(static_cast<int>(i), *it);
            break;
        }
    }
    return pairs;
}

}  // namespace engine
