// Ray: a half-line from an origin along a unit direction (a camera's screen point, a cast).
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};  // unit length
    glm::vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
