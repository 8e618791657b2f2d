#include "engine/physics/Physics.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace engine {

namespace {

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Distance along a unit ray to where it enters the box, if it does within `limit`. A ray
// that starts inside the box (or on it, leaving) does not hit it.
std::optional<float> enterBox(const BoxCollider& box, const glm::vec3& origin, const glm::vec3& dir, float limit) {
    const glm::mat4& m = box.transform().localToWorld();
    const glm::mat3 axes(m);
    const glm::vec3 half = glm::abs(box.size) * 0.5f;

    // Cheap reject first: a sphere around the box (its axes may be skewed by a parent's
    // non-uniform scale, so bound with the column lengths).
    glm::vec3 centre = axes * box.center + glm::vec3(m[3]);
    float radius = glm::length(axes[0]) * half.x + glm::length(axes[1]) * half.y + glm::length(axes[2]) * half.z;
    glm::vec3 toCentre = centre - origin;
    float along = glm::dot(toCentre, dir);
    if (along + radius < 0 || along - radius > limit) return std::nullopt;
    if (glm::dot(toCentre, toCentre) - along * along > radius * radius) return std::nullopt;

    // Slab test in the box's local space. The local direction is not normalised, so the
    // ray parameter stays the world distance.
    float det = glm::determinant(axes);
    if (det == 0 || !std::isfinite(det)) return std::nullopt;  // a flat box has no inside
    glm::mat3 inv = glm::inverse(axes);
    glm::vec3 o = inv * (origin - glm::vec3(m[3])) - box.center;
    glm::vec3 d = inv * dir;
    float tNear = -INFINITY, tFar = INFINITY;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < -half[i] || o[i] > half[i]) return std::nullopt;
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return std::nullopt;
    }
    if (tNear < 0 || tNear > limit) return std::nullopt;
    return tNear;
}

}  // namespace

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float maxDistance) const {
    float length = glm::length(ray.direction);
    if (!(length > 0) || !std::isfinite(length) || !finite(ray.origin) || !(maxDistance >= 0)) return std::nullopt;
    const glm::vec3 dir = ray.direction / length;

    BoxCollider* best = nullptr;
    float bestDistance = maxDistance;
    for (BoxCollider* box : engine_.scene().allComponentsOfType<BoxCollider>()) {
        if (!box->enabledForQueries()) continue;
        const GameObject& object = box->gameObject();
        if (object.isDestroyed() || !object.activeInHierarchy()) continue;
        auto t = enterBox(*box, ray.origin, dir, bestDistance);
        // Equal distances: the first in scene order wins.
        if (t && (!best || *t < bestDistance)) {
            best = box;
            bestDistance = *t;
        }
    }
    if (!best) return std::nullopt;
    RaycastHit hit;
    hit.collider = Ref<BoxCollider>(best);
    hit.gameObject = Ref<GameObject>(&best->gameObject());
    hit.distance = bestDistance;
    hit.point = ray.origin + dir * bestDistance;
    return hit;
}

void Physics::beginFrame(Scene& scene) {
    // Each collider keeps its own flag as the frame began (BoxCollider::setEnabled), once it
    // has been in the scene at a frame's start: only a changed set of components needs a look.
    // Inactive objects too: one activated by a script this frame keeps the flag it had.
    if (&scene == markedScene_ && scene.componentsVersion() == markedVersion_) return;
    for (BoxCollider* box : scene.allComponentsOfType<BoxCollider>()) box->markInScene();
    markedScene_ = &scene;
    markedVersion_ = scene.componentsVersion();
}

void Physics::step(Scene& scene, float dt) {
    for (Rigidbody* body : scene.allComponentsOfType<Rigidbody>()) {
        const GameObject& object = body->gameObject();
        if (!object.isDestroyed() && object.activeInHierarchy()) body->integrate(dt, gravity);
    }
}

}  // namespace engine
