// Transform: position, rotation and scale of a GameObject, and its place in the tree.
//
// Conventions: Y is up, a transform's forward is +Z, right +X (left-handed, as phone game
// engines use). Euler angles are degrees applied about Z, then X, then Y
// (q = Ry * Rx * Rz). Every GameObject has exactly one Transform, its first component.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

enum class Space { Self, World };

// Quaternion of Euler angles in degrees, Z then X then Y.
glm::quat eulerToQuat(const glm::vec3& degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of eulerToQuat.
glm::vec3 quatToEuler(const glm::quat& q);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

class Transform final : public Component {
    SPOTFAKE_TYPE(Transform)
public:
    Transform() = default;
    // A copy takes the local pose only; the tree is rebuilt by whoever copies.
    Transform(const Transform& other)
        : Component(other), localPosition_(other.localPosition_), localRotation_(other.localRotation_),
          localScale_(other.localScale_) {}
    Transform& operator=(const Transform&) = delete;

    // Local state, relative to the parent.
    const glm::vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q);
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(eulerToQuat(degrees)); }

    // World state.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const glm::vec3& degrees) { setRotation(eulerToQuat(degrees)); }
    glm::vec3 lossyScale() const;

    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

    // Local-to-world and world-to-local matrices.
    const glm::mat4& localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const { return rotation() * d; }

    // Turns the transform so its forward points at `target`, `worldUp` as the up hint.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    void lookAt(const Transform& target, const glm::vec3& worldUp = {0, 1, 0}) {
        lookAt(target.position(), worldUp);
    }
    void translate(const glm::vec3& delta, Space relativeTo = Space::Self);
    void rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void rotate(const glm::vec3& axis, float degrees, Space relativeTo = Space::Self);

    // From now on, a change of local position or scale tells the scene's layout version (the
    // event system's layout sets it on every control it places).
    void reportMovesToLayout() { reportsMovesToLayout_ = true; }

    // The tree.
    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    Transform* find(const std::string& relativePath) const;  // "a/b" below this transform
    Transform& root();

private:
    void markDirty();

    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable glm::mat4 world_{1};
    mutable bool dirty_ = true;
    bool reportsMovesToLayout_ = false;
};

}  // namespace engine
