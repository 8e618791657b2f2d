// spin1: the orbit-and-zoom rig of one view. The rig circles a centre point on a horizontal
// circle, looks at it after every step, and zooms its camera's orthographic size. Both rigs
// run the same code on the same input and flags, which keeps the two views in step.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class GameManager;

class spin1 : public engine::Behaviour {
    SPOTFAKE_TYPE(spin1)
public:
    engine::Ref<engine::Camera> target;          // the camera whose size this rig zooms
    engine::Ref<engine::Transform> centerPoint;  // the point circled and looked at
    glm::vec3 initialPosition{0};                // where the rig starts and resets to
    glm::vec3 offset{0};                         // last offset from the centre
    float radius = 5;                            // orbit radius; a reset makes it 28
    float speed = 10;                            // zoom speed factor
    float height = 0;                            // the rig stands height * radius above the centre
    float C_size = 0;                            // the size this rig drives
    float rotationSpeed = 30;                    // degrees per second at full rate
    bool r_roop = false;                         // rotate-right held
    bool l_roop = false;                         // rotate-left held
    bool zoomin = false;                         // zoom-in held
    bool zoomout = false;                        // zoom-out held
    bool reset = false;                          // reset requested; cleared by Reset
    bool effect_s = false;                       // zoomed in (size below 15)
    engine::Ref<GameManager> manager;            // the play controller

private:
    float currentAngle = 0;        // orbit angle, degrees
    float horizontalMovement = 0;  // sideways offset; nothing changes it
    float currentSize = 0;         // unused
    float S_size = 0;              // camera size on the first frame; a reset returns to it
    float minSize = 5;
    float maxSize = 25;
    glm::quat initialRotation{1, 0, 0, 0};

public:
    void Start() override;
    void Update() override;
    void Reset();
    // Zooms by `amount` of orthographic size at once (negative: in), within the bounds the
    // zoom buttons reach (minSize to one step past maxSize), with their zoomed-in rule: the
    // pinch and the wheel (Other/PinchZoom).
    void zoomBy(float amount);

private:
    void UpdatePosition();
    void HandleRotationAndZoom();
    void lookAtCentre();
};
