// Component: a piece of data or behaviour attached to a GameObject.
//
// Every component type declares itself with SPOTFAKE_TYPE in its class body and registers
// its fields and operations once, in a static describe() beside the class, with
// SPOTFAKE_REGISTER in its source file. The scene loader, the dump and the on-screen control
// bindings all read that one table.
#pragma once

#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace engine {

class Context;
class GameObject;
class Scene;
class Transform;
struct TypeInfo;
template <class C>
class TypeBuilder;

#define SPOTFAKE_TYPE(Class)                                             \
public:                                                                  \
    static const char* staticTypeName() { return #Class; }               \
    const ::engine::TypeInfo& typeInfo() const override;                 \
    std::unique_ptr<::engine::Component> clone() const override;         \
    static void describe(::engine::TypeBuilder<Class>& type);

class Component : public Object {
public:
    static const char* staticTypeName() { return "Component"; }
    virtual const TypeInfo& typeInfo() const = 0;
    const char* typeName() const;

    GameObject& gameObject() const { return *owner_; }
    bool attached() const { return owner_ != nullptr; }
    Transform& transform() const;
    Scene& scene() const;
    Context& engine() const;  // what the running game offers: time, input, log, subsystems

    // Colliders, cameras, renderers and behaviours have an enabled flag; for the others
    // it is kept but has no meaning.
    bool enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }

    std::string describe() const override;

    // A copy, for instantiating templates: not attached to any object.
    virtual std::unique_ptr<Component> clone() const = 0;

protected:
    Component() = default;
    Component(const Component&) = default;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
