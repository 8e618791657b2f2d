/*
 * Converts pinch and wheel input into size changes on the scene's main camera. No zoom level is
 * kept here: zoomBy reads the camera's current size, subtracts the amount and clamps the result.
 */
#include "sonota_S/Zoom.h"

#include "engine/core/Context.h"
#include "engine/core/LogText.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

#include <algorithm>

namespace {
constexpr float kPinchPerPixel = 0.0001f;
}

void Zoom::Update() {
    engine::Input& input = engine().input();
    if (input.touchCount() == 2) {
        const engine::Touch& a = input.getTouch(0);
        const engine::Touch& b = input.getTouch(1);
        const glm::vec2 aBefore = a.position - a.deltaPosition;
        const glm::vec2 bBefore = b.position - b.deltaPosition;
        // Fingers going from 200 to 300 pixels apart give 100, which the factor below turns into a
        // size change of 0.01.
        const float delta = glm::distance(a.position, b.position) - glm::distance(aBefore, bBefore);
        engine().log().debug(engine::numberText(delta));
        zoomBy(delta * kPinchPerPixel);
    }
    // Runs every frame, so even a zero wheel value pulls the size back within its bounds.
    zoomBy(input.getAxis("Mouse ScrollWheel"));
}

void Zoom::zoomBy(float amount) {
    engine::Ref<engine::Camera> camera(engine::Camera::main(scene()));
    static const std::string* const label = engine::internLabel("main camera");
    camera.setLabel(label);
    camera->orthographicSize = std::clamp(camera->orthographicSize - amount, zoomOutmin, zoonINmax);
}

void Zoom::describe(engine::TypeBuilder<Zoom>& type) {
    type.state("zoomOutmin", &Zoom::zoomOutmin)
        .state("zoonINmax", &Zoom::zoonINmax)
        .field("T_camera", &Zoom::T_camera);
}

SPOTFAKE_REGISTER(Zoom)
