// Lightmove: a light particle. Its rigid body is pushed, mostly upward, by a force that
// grows every physics step; it shrinks while it flies and erases itself after 6 s.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"

#include <glm/glm.hpp>

class Lightmove : public engine::Behaviour {
    SPOTFAKE_TYPE(Lightmove)
public:
    float minForce = 10;  // bounds of the starting force
    float maxForce = 20;

private:
    float minX = -0.1f;  // bounds of the sideways part of the push; maxX also sets the shrink
    float maxX = 0.1f;

public:
    float acceleration = 5;  // force growth per second of physics time

private:
    glm::vec3 ran{0};                      // push direction, fixed on the first frame
    engine::Ref<engine::Rigidbody> rb;     // the rigid body on this object
    float currentForce = 0;

public:
    void Start() override;
    void FixedUpdate() override;
    void Erase();
};
