#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace engine {

namespace {
// A zero or negative mass would turn a force into an infinite velocity.
constexpr float kMinMass = 1e-7f;
}  // namespace

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    float m = std::max(mass, kMinMass);
    switch (mode) {
    case ForceMode::Force: pendingAcceleration_ += force / m; break;
    case ForceMode::Acceleration: pendingAcceleration_ += force; break;
    case ForceMode::Impulse: velocity += force / m; break;
    case ForceMode::VelocityChange: velocity += force; break;
    }
}

void Rigidbody::integrate(float dt, const glm::vec3& gravity) {
    // Forces act for one step only: a script that pushes adds its force every FixedUpdate.
    glm::vec3 acceleration = pendingAcceleration_;
    pendingAcceleration_ = glm::vec3(0);
    if (isKinematic) return;  // moved by scripts, never by forces
    if (useGravity) acceleration += gravity;
    velocity += acceleration * dt;
    // Negative drag would divide by zero at drag * dt = -1; it counts as none.
    velocity *= 1.0f / (1.0f + std::max(drag, 0.0f) * dt);
    Transform& t = transform();
    t.setPosition(t.position() + velocity * dt);
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& type) {
    type.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .state("velocity", &Rigidbody::velocity);
}

SPOTFAKE_REGISTER(Rigidbody)

}  // namespace engine
