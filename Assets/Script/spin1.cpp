/*
 * Each frame turns keys, held flags or a cleared game into an orbit angle and an orthographic
 * size, then writes them to the rig's transform and the target camera. UpdatePosition derives the
 * place from currentAngle, radius and height, and lookAtCentre follows it because the facing
 * depends on the new place. Start has to run first, since it takes the rotation and camera size
 * that a reset restores. The reset sits after the input handling in Update, so it overrides
 * whatever the same frame's input did. zoomBy shares C_size with the held zoom controls.
 */
#include "Script/spin1.h"

#include "Script/GameManager.h"
#include "Script/SceneLookup.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kZoomedInBelow = 15;
constexpr float kResetRadius = 28;
}  // namespace

void spin1::Start() {
    manager = script::findScript<GameManager>(scene(), "GameManager", "manager");
    transform().setPosition(initialPosition);
    initialRotation = transform().rotation();
    // C_size starts from the manager, while S_size is read from the camera before any zoom can
    // change it.
    C_size = manager->C_start_p;
    S_size = target->orthographicSize;
    // Replaces the position set above, so the rig begins on its orbit at angle 0 but keeps its
    // given rotation.
    UpdatePosition();
}

void spin1::Update() {
    engine::Input& input = engine().input();
    if (manager->Gameclear) {
        // After a clear the rig circles on its own; keys and flags no longer move it.
        currentAngle += rotationSpeed * 0.5f * engine().time().deltaTime;
        UpdatePosition();
        lookAtCentre();
    } else {
        HandleRotationAndZoom();
    }

    if (input.getKeyUp(engine::Key::Z) || reset) {
        transform().setPosition(initialPosition);
        transform().setRotation(initialRotation);
        currentAngle = 0;
        radius = kResetRadius;
        C_size = S_size;
        target->orthographicSize = S_size;
        // While the flag stays set this block repeats every frame, holding the starting pose for
        // about half a second; a Z release alone resets once.
        if (reset) Invoke("Reset", 0.5f);
    }

    if (input.touchCount() == 2) engine().log().debug("touch");
}

void spin1::Reset() { reset = false; }

void spin1::zoomBy(float amount) {
    // std::clamp would let a NaN through, and it would then stay in C_size.
    if (amount == 0 || !std::isfinite(amount)) return;
    const float zoomStep = speed * 0.4f * 0.02f;
    // At speed 10 zoomStep is 0.08, so the ceiling is 25.08. The inner max keeps the upper bound
    // from dropping below minSize, which std::clamp does not allow.
    C_size = std::clamp(C_size + amount, minSize, std::max(minSize, maxSize + zoomStep));
    target->orthographicSize = C_size;
    UpdatePosition();
    lookAtCentre();
    // A size of exactly 15 leaves effect_s as it was, whichever way the zoom went.
    if (amount < 0 && C_size < kZoomedInBelow) effect_s = true;
    if (amount > 0 && C_size > kZoomedInBelow) effect_s = false;
}

void spin1::UpdatePosition() {
    float theta = currentAngle * kDegToRad;
    // With radius 28, angle 0 gives (28, 28 * height, 0) and angle 90 gives about (0, 28 * height,
    // 28).
    offset = glm::vec3(std::cos(theta) * radius, height * radius, std::sin(theta) * radius) +
             transform().right() * horizontalMovement;
    transform().setPosition(centerPoint->position() + offset);
}

void spin1::HandleRotationAndZoom() {
    engine::Input& input = engine().input();
    const float dt = engine().time().deltaTime;
    const float rate = manager->camera_S ? 1.0f : 0.5f;
    const float zoomStep = speed * 0.4f * 0.02f;  // per frame, not scaled by time

    // Right and left held together cancel out, as both steps use the same rate.
    if (input.getKey(engine::Key::D) || r_roop) {
        currentAngle += rate * rotationSpeed * dt;
        UpdatePosition();
        lookAtCentre();
    }
    if (input.getKey(engine::Key::A) || l_roop) {
        currentAngle -= rate * rotationSpeed * dt;
        UpdatePosition();
        lookAtCentre();
    }
    if (input.getKey(engine::Key::W) || zoomin) {
        C_size = std::clamp(C_size - zoomStep, minSize, maxSize);
        target->orthographicSize = C_size;
        UpdatePosition();
        lookAtCentre();
        if (C_size < kZoomedInBelow) effect_s = true;
    }
    if (input.getKey(engine::Key::S) || zoomout) {
        // Clamped before the step: held zoom-out settles one step above maxSize.
        C_size = std::clamp(C_size, minSize, maxSize) + zoomStep;
        target->orthographicSize = C_size;
        UpdatePosition();
        lookAtCentre();
        if (C_size > kZoomedInBelow) effect_s = false;
    }
}

void spin1::lookAtCentre() { transform().lookAt(centerPoint->position()); }

void spin1::describe(engine::TypeBuilder<spin1>& type) {
    type.field("target", &spin1::target)
        .required()  // Start reads its size
        .field("centerPoint", &spin1::centerPoint)
        .required()  // Start places the rig around it
        .field("initialPosition", &spin1::initialPosition)
        .field("offset", &spin1::offset)
        .field("radius", &spin1::radius)
        .field("speed", &spin1::speed)
        .field("height", &spin1::height)
        .field("C_size", &spin1::C_size)
        .field("rotationSpeed", &spin1::rotationSpeed)
        .field("r_roop", &spin1::r_roop)
        .field("l_roop", &spin1::l_roop)
        .field("zoomin", &spin1::zoomin)
        .field("zoomout", &spin1::zoomout)
        .field("reset", &spin1::reset)
        .field("effect_s", &spin1::effect_s)
        .field("manager", &spin1::manager)
        .state("currentAngle", &spin1::currentAngle)
        .state("horizontalMovement", &spin1::horizontalMovement)
        .state("currentSize", &spin1::currentSize)
        .state("S_size", &spin1::S_size)
        .state("minSize", &spin1::minSize)
        .state("maxSize", &spin1::maxSize)
        .state("initialRotation", &spin1::initialRotation)
        .op("Reset", &spin1::Reset);
}

SPOTFAKE_REGISTER(spin1)
