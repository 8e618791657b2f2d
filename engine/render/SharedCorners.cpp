/*
 * Welds byte-identical vertices in one pass: a hash map gives each vertex the slot of its first
 * copy, a remap table carries that to the indices, and the compacted buffer then replaces the
 * caller's.
 */
#include "engine/render/SharedCorners.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace engine {

std::size_t shareCorners(std::vector<float>& vertices, std::vector<std::uint32_t>& indices,
                         int floatsPerVertex) {
    const auto width = static_cast<std::size_t>(floatsPerVertex);
    const std::size_t count = width ? vertices.size() / width : 0;
    const std::size_t bytes = width * sizeof(float);
    // Keyed by the vertex's bytes: equal floats are one vertex, and a vertex is never merged
    // with one that only rounds alike.
    std::unordered_map<std::string_view, std::uint32_t> firstOf;
    firstOf.reserve(count);
    std::vector<std::uint32_t> remap(count, 0);
    // The map's keys are views into `vertices`, so survivors gather in a separate buffer, swapped
    // in only after the last lookup.
    std::vector<float> kept;
    kept.reserve(vertices.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view key(reinterpret_cast<const char*>(vertices.data() + i * width), bytes);
        // With two floats a vertex, (1,2) (3,4) (1,2) gives remap 0, 1, 0: two kept, one spared.
        auto [it, fresh] = firstOf.try_emplace(key, static_cast<std::uint32_t>(kept.size() / width));
        if (fresh)
            kept.insert(kept.end(), vertices.begin() + static_cast<std::ptrdiff_t>(i * width),
                        vertices.begin() + static_cast<std::ptrdiff_t>((i + 1) * width));
        remap[i] = it->second;
    }
    for (std::uint32_t& index : indices)
        if (index < count) index = remap[index];
    const std::size_t spared = count - kept.size() / width;
    vertices.swap(kept);
    return spared;
}

}  // namespace engine
