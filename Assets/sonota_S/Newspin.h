// Newspin: a keyboard camera with three modes. Move slides the object along its own right
// axis ("Horizontal"); Zoom drives the main camera's orthographic size ("Vertical"); Rotate
// turns the object about its own up axis ("Rotation"). Z or R leave Move for Zoom or Rotate,
// X goes back to Move; a mode change acts from the next frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class Newspin : public engine::Behaviour {
    SPOTFAKE_TYPE(Newspin)
public:
    enum class CameraMode { Move = 0, Zoom = 1, Rotate = 2 };

    engine::Ref<engine::Transform> centerPoint;  // orbit centre for the first-frame placement
    glm::vec3 initialPosition{0};                // where the object starts
    float radius = 5;                            // orbit radius
    float speed = 10;                            // unused
    float height = 0;                            // the object stands height * radius above the centre
    float rotationSpeed = 30;                    // unused
    float horizontalMovement = 0;                // sideways offset of the orbit

private:
    float currentAngle = 0;                 // orbit angle, degrees
    glm::quat initialRotation{1, 0, 0, 0};  // taken on the first frame

public:
    float moveSpeed = 5;     // Move: units per second per unit of axis
    float zoomSpeed = 5;     // Zoom: size units per second per unit of axis
    float rotateSpeed = 50;  // Rotate: degrees per second per unit of axis
    float minZoom = 1;       // smallest orthographic size
    float maxZoom = 10;      // largest orthographic size

private:
    CameraMode currentMode = CameraMode::Move;
    float currentZoom = 5;  // the size the Zoom mode drives

public:
    void Start() override;
    void Update() override;

private:
    void UpdatePosition();
    void ResetCamera();  // not called: kept for a reset control
};
