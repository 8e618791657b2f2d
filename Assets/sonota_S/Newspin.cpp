/*
 * Runs one camera mode per frame: currentMode selects which axis is read and whether the object's
 * transform or the main camera's size changes. Start places the object once on an orbit around
 * centerPoint, and from then on Move and Rotate change the transform step by step without
 * consulting the orbit again. Zoom keeps its own running size in currentZoom and writes it out on
 * each frame of that mode. Move is the hub, so going between Zoom and Rotate takes two key
 * presses.
 */
#include "sonota_S/Newspin.h"

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {
// The mode shows in the dump by name; it is run-time state, never read from a scene file.
template <>
struct Codec<Newspin::CameraMode> {
    // Reports the error and leaves the mode untouched, so the object still begins in Move.
    static void read(const nlohmann::json& j, Newspin::CameraMode&, LoadContext& ctx) {
        ctx.error("no camera mode (it is run-time state)", j);
    }
    static nlohmann::json write(Newspin::CameraMode mode) {
        switch (mode) {
            case Newspin::CameraMode::Move:
                return "Move";
            case Newspin::CameraMode::Zoom:
                return "Zoom";
            case Newspin::CameraMode::Rotate:
                return "Rotate";
        }
        // Reached only by a value outside the three enumerators; the switch has no default.
        return nullptr;
    }
};
}  // namespace engine

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kResetRadius = 28;
}  // namespace

void Newspin::Start() {
    transform().setPosition(initialPosition);
    // Taken before Rotate mode can turn the object.
    initialRotation = transform().rotation();
    UpdatePosition();
}

void Newspin::Update() {
    engine::Input& input = engine().input();
    const float dt = engine().time().deltaTime;
    switch (currentMode) {
        case CameraMode::Move:
            transform().translate(glm::vec3(input.getAxis("Horizontal") * moveSpeed * dt, 0, 0));
            // Z is tested first, so it wins when both keys go down in the same frame.
            if (input.getKeyDown(engine::Key::Z))
                currentMode = CameraMode::Zoom;
            else if (input.getKeyDown(engine::Key::R))
                currentMode = CameraMode::Rotate;
            break;
        case CameraMode::Zoom: {
            // With Vertical at 1 and a 0.02 second frame, 5 becomes 5 - 1 * 5 * 0.02 = 4.9.
            // std::clamp needs minZoom to be no greater than maxZoom, and both are set from
            // outside this code.
            currentZoom =
                std::clamp(currentZoom - input.getAxis("Vertical") * zoomSpeed * dt, minZoom, maxZoom);
            engine::Ref<engine::Camera> camera(engine::Camera::main(scene()));
            static const std::string* const label = engine::internLabel("main camera");
            camera.setLabel(label);
            // Written even without input, so entering Zoom gives the camera the remembered
            // currentZoom, 5 at first, whatever size it had.
            camera->orthographicSize = currentZoom;
            if (input.getKeyDown(engine::Key::X)) currentMode = CameraMode::Move;
            break;
        }
        case CameraMode::Rotate:
            transform().rotate(glm::vec3(0, 1, 0), input.getAxis("Rotation") * rotateSpeed * dt);
            if (input.getKeyDown(engine::Key::X)) currentMode = CameraMode::Move;
            break;
    }
}

void Newspin::UpdatePosition() {
    const float theta = currentAngle * kDegToRad;
    // At angle 0, radius 5 and no height or sideways offset this is (5, 0, 0).
    const glm::vec3 offset = glm::vec3(std::cos(theta) * radius, height * radius, std::sin(theta) * radius) +
                             transform().right() * horizontalMovement;
    transform().setPosition(centerPoint->position() + offset);
}

void Newspin::ResetCamera() {
    transform().setPosition(initialPosition);
    transform().setRotation(initialRotation);
    radius = kResetRadius;
    horizontalMovement = 0;
    currentAngle = 0;
}

void Newspin::describe(engine::TypeBuilder<Newspin>& type) {
    type.field("centerPoint", &Newspin::centerPoint)
        .field("initialPosition", &Newspin::initialPosition)
        .field("radius", &Newspin::radius)
        .field("speed", &Newspin::speed)
        .field("height", &Newspin::height)
        .field("rotationSpeed", &Newspin::rotationSpeed)
        .field("horizontalMovement", &Newspin::horizontalMovement)
        .state("currentAngle", &Newspin::currentAngle)
        .state("initialRotation", &Newspin::initialRotation)
        .field("moveSpeed", &Newspin::moveSpeed)
        .field("zoomSpeed", &Newspin::zoomSpeed)
        .field("rotateSpeed", &Newspin::rotateSpeed)
        .field("minZoom", &Newspin::minZoom)
        .field("maxZoom", &Newspin::maxZoom)
        .state("currentMode", &Newspin::currentMode)
        .state("currentZoom", &Newspin::currentZoom);
}

SPOTFAKE_REGISTER(Newspin)
