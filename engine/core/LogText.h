// LogText: the standard text forms of numbers and vectors in debug lines, so every script
// that logs a value writes it the same way.
#pragma once

#include <glm/glm.hpp>
#include <string>

namespace engine {

// The shortest text that reads back as the same float, in plain digits ("12.5", "-3",
// "200000", "0.0001"); exponent form below 1e-5 and from 1e7 on ("1e+07").
std::string numberText(float value);
// A 3-vector with two decimals per component: "(1.00, -2.50, 0.00)".
std::string vectorText(const glm::vec3& v);

}  // namespace engine
