#include "engine/core/Random.h"

namespace engine {

float Random::range(float min, float max) {
    if (max < min) std::swap(min, max);
    // 24 bits of randomness mapped onto [0, 1] inclusive, so both ends can occur.
    std::uint64_t bits = gen_() >> 40;
    double u = static_cast<double>(bits) / static_cast<double>((1u << 24) - 1);
    return static_cast<float>(min + (max - min) * u);
}

int Random::rangeInt(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(gen_);
}

}  // namespace engine
