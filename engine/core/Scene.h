// Scene: the objects of the running game, in scene order, and their lifecycle.
//
// Scene order is creation order (a file's objects depth-first as written); Start, Update
// and FixedUpdate run in it. Destroys are deferred to the end of the frame. Templates
// (the scene file's "templates") are objects outside the world: never updated, never
// found by name, only instantiated.
#pragma once

#include "engine/core/GameObject.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Behaviour;
class Context;

class Scene {
public:
    explicit Scene(Context* engine = nullptr) : engine_(engine) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Context& engine() const;
    bool hasEngine() const { return engine_ != nullptr; }
    // Live scenes run hooks; a staging scene (being loaded) only builds objects.
    bool live() const { return live_; }

    // Makes a new object (under `parent` if given). In a live scene its behaviours get
    // Awake/OnEnable as they are added; see GameObject::attach.
    GameObject& createObject(const std::string& name, Transform* parent = nullptr);
    GameObject& createTemplate(const std::string& name, Transform* parent = nullptr);

    // A copy of `original` and its children under `parent`, at a world pose.
    GameObject& instantiate(const GameObject& original, Transform* parent, const glm::vec3& position,
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);

    // Deferred to the end of the frame; children go with their parent.
    void destroy(GameObject& object);
    void destroy(Component& component);
    void dontDestroyOnLoad(GameObject& object);

    // The first active object with that name, or at that path ("a/b/c"); nullptr if none.
    GameObject* find(const std::string& nameOrPath) const;
    // As find, but inactive objects too; `unique` set when exactly one has the name.
    GameObject* findAny(const std::string& nameOrPath, bool* unique = nullptr) const;
    // A template by name, or an object inside one by path ("Effect/Glow").
    GameObject* findTemplate(const std::string& nameOrPath) const;
    std::vector<GameObject*> findWithTag(const std::string& tag) const;
    GameObject* findWithTagFirst(const std::string& tag) const;

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> roots() const;
    const std::vector<std::unique_ptr<GameObject>>& templates() const { return templates_; }
    std::size_t behaviourCount() const { return behaviours_.size(); }

    // Every component of a type on the scene's objects (not templates), in scene order,
    // active or not, destroy-requested ones too until the end of the frame. The list is
    // kept between frames and made again only after components are added or removed, so
    // a frame that changes nothing scans nothing.
    template <class T>
    const std::vector<T*>& allComponentsOfType() const {
        static const std::size_t index = nextTypeListIndex();
        if (byType_.size() <= index) byType_.resize(index + 1);
        auto& slot = byType_[index];
        if (!slot) slot = std::make_unique<TypeList<T>>();
        auto& list = static_cast<TypeList<T>&>(*slot);
        if (list.version != componentsVersion_) {
            list.items.clear();
            for (auto& object : objects_)
                for (auto& c : object->components_)
                    if (auto* t = dynamic_cast<T*>(c.get())) list.items.push_back(t);
            list.version = componentsVersion_;
        }
        return list.items;
    }

    // Changes whenever a component is added to or removed from the scene's objects.
    std::uint64_t componentsVersion() const { return componentsVersion_; }

    // Components of a type on live, active objects, in scene order.
    template <class T>
    std::vector<T*> componentsOfType() const {
        std::vector<T*> out;
        for (T* t : allComponentsOfType<T>()) {
            const GameObject& object = t->gameObject();
            if (!object.destroyRequested_ && object.activeInHierarchy()) out.push_back(t);
        }
        return out;
    }

    // --- used by the engine's frame loop and the scene loader ---
    void runStarts();
    void runFixedUpdates();
    void runUpdates();
    void sendPause(bool paused);
    void sendQuit();
    // Destroys what was marked for destruction; returns true if anything went.
    bool flushDestroys();
    // Destroys every object not marked to survive loads (scene unload), templates too.
    void unloadAllButSurvivors();
    // Moves every object of `staging` into this scene, then wakes them in order.
    void adopt(Scene& staging);
    void setLive(bool live) { live_ = live; }

    // Changes with what the on-screen controls are laid out from: objects made, destroyed,
    // shown, hidden or moved in the tree, components added or removed, a control's part
    // enabled or disabled, a control moved or scaled. The event system keeps its layout
    // while it holds. No two scenes ever share a value.
    std::uint64_t layoutVersion() const { return layoutVersion_; }
    void layoutChanged() { layoutVersion_ = nextVersion(); }

    // Lifecycle hooks for GameObject and Behaviour.
    void onComponentAttached(GameObject& object, Component& component);
    void onActiveChanged(GameObject& object, bool wasActiveInHierarchy);
    void onBehaviourEnabledChanged(Behaviour& behaviour);

private:
    void wake(GameObject& object);
    void wakeBehaviour(Behaviour& b);
    void setEnabledState(Behaviour& b, bool shouldBeEnabled);
    void markDestroy(GameObject& object);
    void destroyNow(GameObject& object);
    // Copies `original` and its children; `copies` maps each original object's and
    // component's handle block to its copy's.
    GameObject& cloneTree(const GameObject& original, Transform* parent, bool asTemplate,
                          std::unordered_map<const HandleBlock*, std::shared_ptr<HandleBlock>>& copies);
    void registerBehaviour(Behaviour& b);
    void compactLists();
    // The set of components changed: the lists by type are made again when next asked for.
    void componentsChanged() {
        ++componentsVersion_;
        layoutChanged();
    }
    static std::uint64_t nextVersion();

    struct TypeListBase {
        virtual ~TypeListBase() = default;
        std::uint64_t version = ~std::uint64_t{0};
    };
    template <class T>
    struct TypeList : TypeListBase {
        std::vector<T*> items;
    };
    // A small number for each type asked for, so finding its list is an index.
    static std::size_t nextTypeListIndex();

    Context* engine_ = nullptr;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<Behaviour*> behaviours_;  // scene order
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> fixedUpdaters_;
    // Behaviours not started yet, in scene order: runStarts looks at these only. An entry
    // goes when its behaviour starts (at the end of runStarts) or is destroyed.
    std::vector<Behaviour*> unstarted_;
    // A pass that starts nothing needs no repeat until a behaviour is added or enabled or an
    // object is shown or moved (a new hierarchy epoch).
    bool startsMayChange_ = true;
    std::uint64_t startsEpoch_ = 0;
    std::vector<Component*> pendingComponentDestroys_;
    bool anyDestroyPending_ = false;
    bool listsDirty_ = false;
    std::uint64_t componentsVersion_ = 0;
    std::uint64_t layoutVersion_ = nextVersion();
    mutable std::vector<std::unique_ptr<TypeListBase>> byType_;  // by nextTypeListIndex()
};

}  // namespace engine
