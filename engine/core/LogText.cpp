#include "engine/core/LogText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string numberText(float value) {
    // Plain digits across the range a game value takes; exponent form only beyond it.
    const float size = std::fabs(value);
    const bool plain = value == 0 || (size >= 1e-5f && size < 1e7f);
    // The shortest text that reads back as the same float (printf, not to_chars: the web
    // build's standard library has no floating-point to_chars).
    char text[64];
    if (std::isfinite(value)) {
        for (int digits = plain ? 0 : 1; digits <= (plain ? 45 : 9); ++digits) {
            std::snprintf(text, sizeof text, plain ? "%.*f" : "%.*g", digits, static_cast<double>(value));
            if (std::strtof(text, nullptr) == value) return text;
        }
    }
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string vectorText(const glm::vec3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

}  // namespace engine
