/*
 * Keeps an object's active state, its component list and its scene in step. A new active flag or
 * component is stored first and then reported to the scene, if there is one. Inherited activity is
 * found by walking up the Transform parents, and the answer is kept until a shared counter moves
 * on.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->owner_ = this;
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    for (auto& c : components_) c.reset();
}

Context& GameObject::engine() const { return scene_->engine(); }

bool GameObject::walkActiveInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    // Read before the flag flips: afterwards the old inherited state, which onActiveChanged is
    // given, could no longer be worked out.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    hierarchyChanged();
    if (scene_) scene_->onActiveChanged(*this, was);
}

void GameObject::hierarchyChanged() {
    // The counter is static, so one step outdates the kept answer of objects in all scenes.
    hierarchyEpoch_.fetch_add(1, std::memory_order_relaxed);
    layoutChanged();
}

void GameObject::layoutChanged() {
    if (scene_) scene_->layoutChanged();
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name_ + "/" + p;
    return p;
}

Component* GameObject::componentByTypeName(const std::string& typeName) const {
    for (auto& c : components_)
        if (typeName == c->typeName()) return c.get();
    return nullptr;
}

void GameObject::sceneChanged(Behaviour& behaviour) {
    if (scene_) scene_->onBehaviourEnabledChanged(behaviour);
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    // Taken before the move, which leaves component null.
    Component& c = *component;
    components_.push_back(std::move(component));
    if (scene_) scene_->onComponentAttached(*this, c);
    return c;
}

}  // namespace engine
