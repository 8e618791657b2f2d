// spin: a keyboard orbit camera. D and A circle the object around a centre point, W and S
// shorten and lengthen the orbit radius, each step turning it to face the centre; Z (on
// release) puts it back where it started. Every frame it is placed on the orbit again, so a
// reset pose lasts one frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class spin : public engine::Behaviour {
    SPOTFAKE_TYPE(spin)
public:
    engine::Ref<engine::Transform> centerPoint;  // the point circled and looked at
    glm::vec3 initialPosition{0};                // where the object starts and resets to
    glm::vec3 offset{0};                         // last offset from the centre
    float radius = 5;                            // orbit radius; a reset makes it 28
    float speed = 10;                            // radius change rate
    float height = 0;                            // the object stands height * radius above the centre
    float rotationSpeed = 30;                    // orbit rate

private:
    float minRadius = 5;
    float maxRadius = 28;
    float minX = -10;
    float maxX = 10;
    float currentAngle = 0;  // orbit angle, degrees

public:
    float horizontalMovement = 0;  // sideways offset along the right vector; no key changes it

private:
    glm::quat initialRotation{1, 0, 0, 0};  // taken on the first frame, restored on reset

public:
    void Start() override;
    void Update() override;

private:
    void UpdatePosition();
    void lookAtCentre();
};
