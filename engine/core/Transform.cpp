/*
 * Stores each pose relative to the parent and derives the world pose on demand. World setters
 * convert their value into the parent's frame and pass it to the local setters, so the local
 * values are the single source. Those setters mark the cached world matrix stale through the whole
 * subtree, and localToWorld rebuilds it, parents first, when next asked. World rotation and scale
 * are not cached but multiplied along the parent chain on each call.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
constexpr float kDeg = 0.017453292f;

// Brings an angle into [0, 360): 370 gives 10, and -30 stays -30 after fmod, then becomes 330.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0;  // 359.99998 reads as 0, as a designer expects
    return d;
}
}  // namespace

glm::quat eulerToQuat(const glm::vec3& e) {
    glm::quat qx = glm::angleAxis(e.x * kDeg, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(e.y * kDeg, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(e.z * kDeg, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 quatToEuler(const glm::quat& q) {
    // M = Ry * Rx * Rz: M[1][2] = -sin x, M[0][2] = sin y cos x, M[2][2] = cos y cos x,
    // M[1][0] = cos x sin z, M[1][1] = cos x cos z (row, column).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };  // glm is column-major
    // Rounding can push the entry just past 1, where asin would return NaN.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 degrees cos x is almost 0, and both atan2 calls would be fed noise.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-at(2, 0), at(0, 0));
        // At x = 90 the matrix holds only y - z, so y = 30, z = 10 comes back as y = 20, z = 0.
        z = 0;
    }
    return {wrapDegrees(x / kDeg), wrapDegrees(y / kDeg), wrapDegrees(z / kDeg)};
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forward / len;
    // The operand order sets the handedness: up (0, 1, 0) and forward (0, 0, 1) give right (1, 0,
    // 0).
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: any right vector will do; keep it stable.
        r = glm::cross(glm::vec3(0, 0, 1), f);
        if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    }
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    markDirty();
    if (reportsMovesToLayout_) gameObject().layoutChanged();
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    markDirty();
    if (reportsMovesToLayout_) gameObject().layoutChanged();
}

void Transform::markDirty() {
    // Below a dirty transform everything is dirty already, because rebuilding a child's matrix
    // rebuilds its parents' first; the walk can stop here.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

const glm::mat4& Transform::localToWorld() const {
    if (dirty_) {
        // Applied right to left: scale, rotate, move, then the parent's matrix.
        glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1), localScale_);
        world_ = parent_ ? parent_->localToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorld()[3]); }

void Transform::setPosition(const glm::vec3& p) {
    setLocalPosition(parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(p, 1)) : p);
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const glm::quat& q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// Multiplies scales axis by axis and ignores rotations between levels, so below a rotated,
// unevenly scaled parent it only approximates the real stretch.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorld() * glm::vec4(p, 1));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocal() * glm::vec4(p, 1));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    setRotation(lookRotation(dir, worldUp));
}

// A Self delta is turned by the rotation but not scaled, so its length is in world units.
void Transform::translate(const glm::vec3& delta, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    glm::quat q = eulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(const glm::vec3& axis, float degrees, Space relativeTo) {
    glm::quat q = glm::angleAxis(degrees * kDeg, glm::normalize(axis));
    if (relativeTo == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world pose must be read while the old parent is still linked.
    glm::vec3 pos = position();
    glm::quat rot = rotation();
    glm::vec3 scale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (attached()) gameObject().hierarchyChanged();
    // markDirty returns at once on a dirty transform, so the flag is cleared to make it reach the
    // children.
    dirty_ = false;
    markDirty();
    if (worldPositionStays) {
        setPosition(pos);
        setRotation(rot);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1);
        // World scale 2 under a parent scale of 4 becomes 0.5; where the parent's axis is 0, the
        // world value is used undivided.
        setLocalScale(glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                ps.z != 0 ? scale.z / ps.z : scale.z));
    }
}

Transform* Transform::find(const std::string& relativePath) const {
    auto slash = relativePath.find('/');
    std::string head = relativePath.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name() != head) continue;
        if (slash == std::string::npos) return c;
        // A miss below one child does not end the search: a later sibling with the same name is
        // tried too.
        if (Transform* t = c->find(relativePath.substr(slash + 1))) return t;
    }
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::describe(TypeBuilder<Transform>& type) {
    // Loading through the setters normalises the rotation and marks the world matrix stale.
    type.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale);
}

SPOTFAKE_REGISTER(Transform)

}  // namespace engine
