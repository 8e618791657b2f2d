#include "engine/core/LogText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

std::string numberText(float value) {
    // Plain digits across the range a game value takes; exponent form only beyond it.
    const float size = std::fabs(value);
    const bool plain = value == 0 || (size >= 1e-5f && size < 1e7f);
    char text[64];
    auto result = plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                        : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string vectorText(const glm::vec3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

}  // namespace engine
