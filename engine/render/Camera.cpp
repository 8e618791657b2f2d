#include "engine/render/Camera.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace engine {

namespace {

// The camera's axes in world space. Scale never skews a view, so only rotation counts.
struct Frame {
    glm::vec3 position, right, up, forward;
};

Frame cameraFrame(const Transform& t) {
    glm::quat q = t.rotation();
    return {t.position(), q * glm::vec3(1, 0, 0), q * glm::vec3(0, 1, 0), q * glm::vec3(0, 0, 1)};
}

}  // namespace

glm::vec4 Camera::pixelRect() const {
    auto w = static_cast<float>(engine().screenWidth());
    auto h = static_cast<float>(engine().screenHeight());
    return {rect.x * w, rect.y * h, rect.z * w, rect.w * h};
}

float Camera::aspect() const {
    glm::vec4 r = pixelRect();
    // An empty viewport has no shape; square keeps the maths finite.
    if (r.z <= 0 || r.w <= 0) return 1;
    return r.z / r.w;
}

bool Camera::viewportContains(const glm::vec2& p) const {
    glm::vec4 r = pixelRect();
    return p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w;
}

namespace {

// Screen pixels to the viewport's -1..1 range (outside the viewport: beyond it).
glm::vec2 toNdc(const glm::vec4& r, const glm::vec2& p) {
    float w = r.z > 0 ? r.z : 1;
    float h = r.w > 0 ? r.w : 1;
    return {(p.x - r.x) / w * 2 - 1, (p.y - r.y) / h * 2 - 1};
}

}  // namespace

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screenPoint) const {
    Frame f = cameraFrame(transform());
    glm::vec2 ndc = toNdc(pixelRect(), glm::vec2(screenPoint));
    return f.position + f.forward * screenPoint.z + f.right * (ndc.x * orthographicSize * aspect()) +
           f.up * (ndc.y * orthographicSize);
}

Ray Camera::screenPointToRay(const glm::vec2& screenPoint) const {
    Frame f = cameraFrame(transform());
    return {screenToWorldPoint(glm::vec3(screenPoint, nearClipPlane)), f.forward};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& worldPoint) const {
    Frame f = cameraFrame(transform());
    glm::vec4 r = pixelRect();
    glm::vec3 d = worldPoint - f.position;
    float halfHeight = orthographicSize != 0 ? orthographicSize : 1;
    float ndcX = glm::dot(d, f.right) / (halfHeight * aspect());
    float ndcY = glm::dot(d, f.up) / halfHeight;
    return {r.x + (ndcX + 1) * 0.5f * r.z, r.y + (ndcY + 1) * 0.5f * r.w, glm::dot(d, f.forward)};
}

glm::mat4 Camera::viewMatrix() const {
    // World to camera space: x right, y up, z forward (left-handed, like the world).
    Frame f = cameraFrame(transform());
    glm::mat4 v(1);
    for (int i = 0; i < 3; ++i) {
        v[i][0] = f.right[i];
        v[i][1] = f.up[i];
        v[i][2] = f.forward[i];
    }
    v[3][0] = -glm::dot(f.right, f.position);
    v[3][1] = -glm::dot(f.up, f.position);
    v[3][2] = -glm::dot(f.forward, f.position);
    return v;
}

glm::mat4 Camera::projectionMatrix() const {
    // Camera space to GL clip space. GL's clip space is itself left-handed (depth grows into
    // the screen), so no axis flips: x and y scale to -1..1 over the view, and z from the
    // near plane (-1) to the far plane (+1), for the default depth test GL_LESS.
    float halfHeight = orthographicSize != 0 ? orthographicSize : 1;
    float halfWidth = halfHeight * aspect();
    float depth = farClipPlane - nearClipPlane;
    if (depth == 0) depth = 1;
    glm::mat4 p(1);
    p[0][0] = 1 / halfWidth;
    p[1][1] = 1 / halfHeight;
    p[2][2] = 2 / depth;
    p[3][2] = -(farClipPlane + nearClipPlane) / depth;
    return p;
}

Camera* Camera::main(Scene& scene) {
    for (auto& object : scene.objects()) {
        if (object->isDestroyed() || !object->activeInHierarchy() || !object->compareTag("MainCamera")) continue;
        for (auto& c : object->components())
            if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allByDepth(Scene& scene) {
    std::vector<Camera*> cameras;
    for (Camera* c : scene.componentsOfType<Camera>())
        if (c->enabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

void Camera::describe(TypeBuilder<Camera>& type) {
    type.field("orthographicSize", &Camera::orthographicSize)
        .field("rect", &Camera::rect)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane);
}

SPOTFAKE_REGISTER(Camera)

}  // namespace engine
