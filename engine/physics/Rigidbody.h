// Rigidbody: a body that forces push, integrated in the fixed step.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

class Rigidbody final : public Component {
    SPOTFAKE_TYPE(Rigidbody)
public:
    float mass = 1;
    float drag = 0;
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0};

    // Force (the default) and Acceleration act over the next fixed step, scaled by it
    // (Force also by the mass); Impulse and VelocityChange change the velocity at once.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Physics: applies the step's forces, gravity and drag, and moves the object.
    void integrate(float dt, const glm::vec3& gravity);

private:
    glm::vec3 pendingAcceleration_{0};
};

}  // namespace engine
