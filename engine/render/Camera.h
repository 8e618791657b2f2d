// Camera: an orthographic view of the scene into a rectangle of the screen.
//
// `orthographicSize` is half the view's height in world units; `rect` is the viewport in
// 0..1 screen units (x, y, width, height), origin bottom-left. Screen points are pixels,
// origin bottom-left. A point outside the viewport still maps (extrapolated), as the game
// relies on. A screen point's ray starts on the near plane and runs along the forward.
// The camera's axes are its transform's rotation (scale is ignored).
//
// Matrices: viewMatrix() maps world to camera space, x right, y up, z forward (left-handed,
// like the world: the camera looks along +Z). projectionMatrix() maps camera space straight to
// GL clip space, which is left-handed too: x and y span -1..1 over the viewport, z runs from
// -1 at the near plane to +1 at the far plane (GL's default depth range and GL_LESS test).
// Nothing is mirrored, so a triangle keeps its on-screen winding (see Mesh.h).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ray.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Camera final : public Component {
    SPOTFAKE_TYPE(Camera)
public:
    float orthographicSize = 5;
    glm::vec4 rect{0, 0, 1, 1};
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    // The viewport in pixels (x, y, width, height) for the engine's current screen.
    glm::vec4 pixelRect() const;
    float aspect() const;  // viewport width / height
    bool viewportContains(const glm::vec2& screenPoint) const;

    Ray screenPointToRay(const glm::vec2& screenPoint) const;
    // (x, y) pixels and z the distance along the forward from the camera.
    glm::vec3 screenToWorldPoint(const glm::vec3& screenPoint) const;
    // (x, y) pixels and z the distance along the forward from the camera.
    glm::vec3 worldToScreenPoint(const glm::vec3& worldPoint) const;

    // View and projection matrices for the renderer (projection maps to GL clip space).
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

    // The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main(Scene& scene);
    // Enabled cameras on active objects, by depth (lowest first; ties in scene order).
    static std::vector<Camera*> allByDepth(Scene& scene);
};

}  // namespace engine
