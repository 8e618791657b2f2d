/*
 * Answers a component's questions about its surroundings through its owner, and passes delayed
 * calls to the Context.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

const char* Component::typeName() const { return typeInfo().name.c_str(); }
// The owner is followed unchecked here and in the next two, so the component must be attached.
Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Context& Component::engine() const { return owner_->engine(); }

std::string Component::describe() const {
    return std::string(typeName()) + (owner_ ? " on " + owner_->describe() : "");
}

void Behaviour::setEnabled(bool enabled) {
    // Setting the same value again tells the scene nothing. On a real change the flag is stored
    // first, so sceneChanged() already finds the new value.
    if (enabled == this->enabled()) return;
    Component::setEnabled(enabled);
    if (attached()) gameObject().sceneChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled() && gameObject().activeInHierarchy(); }

void Behaviour::Invoke(const std::string& operation, float delay) {
    engine().invoke(*this, operation, delay);
}

void Behaviour::CancelInvoke(const std::string& operation) { engine().cancelInvoke(*this, operation); }

}  // namespace engine
