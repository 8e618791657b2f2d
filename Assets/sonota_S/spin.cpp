/*
 * Keeps the orbit as an angle and a radius, which the keys change, and rebuilds the position from
 * them. Start only records the starting pose; the first Update moves the object onto the orbit.
 * The facing changes only on a key step or a reset, while the position is recomputed every frame.
 */
#include "sonota_S/spin.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kResetRadius = 28;
constexpr float kRate = 0.2f;  // of rotationSpeed and speed: 6 degrees and 2 units per second at the defaults
}  // namespace

void spin::Start() {
    transform().setPosition(initialPosition);
    // Must be read before the first lookAtCentre, or a reset would restore a turned pose.
    initialRotation = transform().rotation();
}

void spin::Update() {
    engine::Input& input = engine().input();
    const float dt = engine().time().deltaTime;
    if (input.getKey(engine::Key::D)) {
        currentAngle += rotationSpeed * kRate * dt;
        UpdatePosition();
        lookAtCentre();
    }
    if (input.getKey(engine::Key::A)) {
        currentAngle -= rotationSpeed * kRate * dt;
        UpdatePosition();
        lookAtCentre();
    }
    if (input.getKey(engine::Key::W)) {
        // At speed 10 the radius shrinks by 2 per second, so going from 28 to 5 takes 11.5
        // seconds. At the default radius of 5 this step has no effect.
        radius = std::clamp(radius - speed * kRate * dt, minRadius, maxRadius);
        UpdatePosition();
        lookAtCentre();
    }
    if (input.getKey(engine::Key::S)) {
        radius = std::clamp(radius + speed * kRate * dt, minRadius, maxRadius);
        UpdatePosition();
        lookAtCentre();
    }
    horizontalMovement = std::clamp(horizontalMovement, minX, maxX);
    UpdatePosition();

    // Comes after the placement above, which would otherwise overwrite the restored position at
    // once. The next frame then puts the object at angle 0 on the radius 28 orbit.
    if (input.getKeyUp(engine::Key::Z)) {
        transform().setPosition(initialPosition);
        transform().setRotation(initialRotation);
        radius = kResetRadius;
        currentAngle = 0;
        horizontalMovement = 0;
    }
}

void spin::UpdatePosition() {
    const float theta = currentAngle * kDegToRad;
    // At radius 28 and angle 90 the orbit part is about (0, 28 * height, 28).
    offset = glm::vec3(std::cos(theta) * radius, height * radius, std::sin(theta) * radius) +
             transform().right() * horizontalMovement;
    transform().setPosition(centerPoint->position() + offset);
}

void spin::lookAtCentre() { transform().lookAt(centerPoint->position()); }

void spin::describe(engine::TypeBuilder<spin>& type) {
    type.field("centerPoint", &spin::centerPoint)
        .field("initialPosition", &spin::initialPosition)
        .field("offset", &spin::offset)
        .field("radius", &spin::radius)
        .field("speed", &spin::speed)
        .field("height", &spin::height)
        .field("rotationSpeed", &spin::rotationSpeed)
        .state("minRadius", &spin::minRadius)
        .state("maxRadius", &spin::maxRadius)
        .state("minX", &spin::minX)
        .state("maxX", &spin::maxX)
        .state("currentAngle", &spin::currentAngle)
        .field("horizontalMovement", &spin::horizontalMovement)
        .state("initialRotation", &spin::initialRotation);
}

SPOTFAKE_REGISTER(spin)
