// Random: the uniform random source scripts draw from. Seeded by the headless runner so a
// run is repeatable; seeded from the clock in the desktop app.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t seed) { gen_.seed(seed); }

    // A uniform float in [min, max], both ends included (as the game expects of ranges).
    float range(float min, float max);
    // A uniform integer in [min, max).
    int rangeInt(int min, int max);
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
