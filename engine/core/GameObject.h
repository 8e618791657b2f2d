// GameObject: a named, tagged node of a scene, owning its components.
//
// Active state is per object (activeSelf) and inherited (activeInHierarchy): an object is
// active in the hierarchy when it and all its ancestors are active. Components are looked
// up by type; getComponent returns an empty Ref when the object has none, so a script that
// relies on a component it lacks gets a missing-reference error, not a crash.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Behaviour;

class GameObject final : public Object {
public:
    static const char* staticTypeName() { return "GameObject"; }

    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    // Asked for every behaviour, body and collider each frame, so kept: worked out again
    // only after some object was shown, hidden or moved in the tree.
    bool activeInHierarchy() const {
        const std::uint64_t epoch = hierarchyEpoch_.load(std::memory_order_relaxed);
        if (activeEpoch_ != epoch) {
            activeInHierarchy_ = walkActiveInHierarchy();
            activeEpoch_ = epoch;
        }
        return activeInHierarchy_;
    }
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    Context& engine() const;
    bool isTemplate() const { return isTemplate_; }
    bool isDestroyed() const { return destroyRequested_; }

    // Path from the root, names joined by '/': "Camerabox(Fake)left/Main Camera".
    std::string path() const;
    std::string describe() const override { return "\"" + path() + "\""; }

    template <class T>
    Ref<T> getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
        return {};
    }
    template <class T>
    std::vector<Ref<T>> getComponents() const {
        std::vector<Ref<T>> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        return out;
    }
    template <class T>
    Ref<T> getComponentInChildren() const;
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* componentByTypeName(const std::string& typeName) const;

    // The object was shown, hidden or moved in the tree: every kept activeInHierarchy is
    // stale, and the scene's layout with it.
    void hierarchyChanged();
    // Counts every show, hide and move in the tree, in any scene.
    static std::uint64_t hierarchyEpoch() { return hierarchyEpoch_.load(std::memory_order_relaxed); }
    // Tells the scene (if any) that something the on-screen layout reads changed here.
    void layoutChanged();
    // Tells the scene (if any) that a behaviour's enabled flag changed.
    void sceneChanged(Behaviour& behaviour);
    // Attaches a component made elsewhere (the scene loader, instantiation).
    Component& attach(std::unique_ptr<Component> component);

private:
    friend class Scene;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool isTemplate_ = false;
    bool destroyRequested_ = false;
    bool surviveLoads_ = false;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    bool walkActiveInHierarchy() const;
    static inline std::atomic<std::uint64_t> hierarchyEpoch_{1};
    // activeInHierarchy as it was at epoch activeEpoch_ (0: not worked out yet).
    mutable std::uint64_t activeEpoch_ = 0;
    mutable bool activeInHierarchy_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Ref<T> GameObject::getComponentInChildren() const {
    if (auto r = getComponent<T>()) return r;
    for (Transform* child : transform_->children())
        if (auto r = child->gameObject().getComponentInChildren<T>()) return r;
    return {};
}

}  // namespace engine
