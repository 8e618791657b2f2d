// Physics: ray casts against box colliders, and rigid bodies stepped in the fixed step.
#pragma once

#include "engine/core/Ray.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace engine {

class BoxCollider;
class Context;
class GameObject;
class Scene;

struct RaycastHit {
    Ref<BoxCollider> collider;
    Ref<GameObject> gameObject;  // the object that carries the collider
    glm::vec3 point{0};
    float distance = 0;
};

class Physics {
public:
    explicit Physics(Context& engine) : engine_(engine) {}

    glm::vec3 gravity{0, -9.81f, 0};

    // The nearest enabled collider on an active object along the ray within maxDistance.
    // A ray that starts inside a box does not hit that box.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const;
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) const {
        return raycast(Ray{origin, glm::normalize(direction)}, maxDistance);
    }

    // --- the frame loop ---
    // Takes the colliders' enabled flags as ray casts will see them this frame.
    void beginFrame(Scene& scene);
    // Applies forces and integrates bodies over one fixed step.
    void step(Scene& scene, float dt);

private:
    Context& engine_;
    // The scene and its components' version when beginFrame last marked its colliders.
    const Scene* markedScene_ = nullptr;
    std::uint64_t markedVersion_ = 0;
};

}  // namespace engine
