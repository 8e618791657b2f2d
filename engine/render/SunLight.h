// The scene's light as the mesh program applies it per vertex: one sun and an ambient that
// blends from the ground's below to the sky's above. The merged mesh of still props carries
// each vertex lit by it, so a change to any of it rebuilds that mesh.
#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {

struct SunLight {
    glm::vec3 direction{0, 0, 1};  // the way the light travels
    glm::vec3 color{0};            // colour times intensity
    glm::vec3 ambient{0.35f, 0.35f, 0.4f};
    glm::vec3 groundAmbient{0.35f, 0.35f, 0.4f};

    bool operator==(const SunLight&) const = default;

    // A plainly lit surface of colour `base` facing `normal` (unit length), clamped to 0..1:
    // the mesh program's sum, term for term, so both give the same colour.
    glm::vec3 lit(const glm::vec3& base, const glm::vec3& normal) const {
        const float diffuse = glm::max(glm::dot(normal, -direction), 0.0f);
        const glm::vec3 sky = glm::mix(groundAmbient, ambient, 0.5f + 0.5f * normal.y);
        return glm::clamp(base * (sky + color * diffuse), glm::vec3(0), glm::vec3(1));
    }
};

}  // namespace engine
