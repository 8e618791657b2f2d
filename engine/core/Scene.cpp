/*
 * Owns the scene's objects and templates and drives the hooks of their behaviours. New objects are
 * registered in the behaviour lists and, in a live scene, woken; the frame loop then calls
 * runStarts, runFixedUpdates and runUpdates over those lists. Destroy calls only mark or queue,
 * and flushDestroys later runs the last hooks, empties the handles and frees the memory. Hooks can
 * add, disable or destroy things while a list is being walked, so loops use indexes or copies, and
 * flags are set before the hook they record.
 */
#include "engine/core/Scene.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace engine {

Scene::~Scene() {
    // Tear down without hooks: children before parents does not matter here, since no
    // hook runs and every Ref empties as its target goes.
    live_ = false;
    objects_.clear();
    templates_.clear();
}

Context& Scene::engine() const { return *engine_; }

std::uint64_t Scene::nextVersion() {
    static std::atomic<std::uint64_t> next{1};  // 0 is no version: nothing was worked out yet
    return next++;
}

// The counter is shared by all scenes: allComponentsOfType takes one number per type on first use
// and every scene indexes its own byType_ with it.
std::size_t Scene::nextTypeListIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

GameObject& Scene::createObject(const std::string& name, Transform* parent) {
    auto object = std::make_unique<GameObject>(name);
    object->scene_ = this;
    if (parent) object->transform().setParent(parent, false);
    GameObject& ref = *object;
    objects_.push_back(std::move(object));
    componentsChanged();
    return ref;
}

GameObject& Scene::createTemplate(const std::string& name, Transform* parent) {
    auto object = std::make_unique<GameObject>(name);
    object->scene_ = this;
    object->isTemplate_ = true;
    if (parent) object->transform().setParent(parent, false);
    GameObject& ref = *object;
    // No componentsChanged here, since the lists by type cover objects_ only.
    templates_.push_back(std::move(object));
    return ref;
}

void Scene::registerBehaviour(Behaviour& b) {
    behaviours_.push_back(&b);
    if (!b.started_) unstarted_.push_back(&b);
    // Without this, runStarts could skip its pass and leave the new behaviour unstarted.
    startsMayChange_ = true;
    const TypeInfo& info = b.typeInfo();
    if (info.hasUpdate) updaters_.push_back(&b);
    if (info.hasFixedUpdate) fixedUpdaters_.push_back(&b);
}

void Scene::onComponentAttached(GameObject& object, Component& component) {
    if (!object.isTemplate_) componentsChanged();
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (!b || object.isTemplate_) return;
    registerBehaviour(*b);
    // In a scene that is not live the behaviour is only registered; for a staging scene, adopt
    // does the waking later.
    if (live_ && object.activeInHierarchy()) wakeBehaviour(*b);
}

void Scene::wakeBehaviour(Behaviour& b) {
    if (!b.awoken_) {
        // Set before the call, so a hook that leads back here cannot run Awake a second time.
        b.awoken_ = true;
        engine_->guard(b, "Awake", [&] { b.Awake(); });
    }
    // Awake may have destroyed or disabled it.
    setEnabledState(b, b.isActiveAndEnabled() && !b.gameObject().destroyRequested_);
}

// Runs OnEnable or OnDisable only on a change, with enabledCalled_ remembering which came last, so
// repeated calls with the same state do nothing. Awake is made to come first even if another hook
// enables the behaviour before its own wake.
void Scene::setEnabledState(Behaviour& b, bool shouldBeEnabled) {
    if (shouldBeEnabled && !b.enabledCalled_) {
        if (!b.awoken_) {
            b.awoken_ = true;
            engine_->guard(b, "Awake", [&] { b.Awake(); });
        }
        b.enabledCalled_ = true;
        engine_->guard(b, "OnEnable", [&] { b.OnEnable(); });
    } else if (!shouldBeEnabled && b.enabledCalled_) {
        b.enabledCalled_ = false;
        engine_->guard(b, "OnDisable", [&] { b.OnDisable(); });
    }
}

void Scene::wake(GameObject& object) {
    // Copy: a hook may add components.
    std::vector<Behaviour*> behaviours;
    for (auto& c : object.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
    // Activity is checked again for each behaviour, because the hook of an earlier one may have
    // hidden the object.
    for (Behaviour* b : behaviours)
        if (object.activeInHierarchy()) wakeBehaviour(*b);
}

void Scene::onActiveChanged(GameObject& object, bool wasActiveInHierarchy) {
    if (!live_ || object.isTemplate_) return;
    // A change of the object's own flag under a hidden parent alters nothing in the hierarchy: it
    // was inactive and still is, so no hooks run.
    if (object.activeInHierarchy() == wasActiveInHierarchy) return;
    std::function<void(GameObject&)> apply = [&](GameObject& o) {
        bool active = o.activeInHierarchy();
        std::vector<Behaviour*> behaviours;
        for (auto& c : o.components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
        for (Behaviour* b : behaviours) {
            // Awake depends on the object being active, not on the component being enabled, so a
            // disabled behaviour gets Awake here but no OnEnable.
            if (active && !b->awoken_) {
                b->awoken_ = true;
                engine_->guard(*b, "Awake", [&] { b->Awake(); });
            }
            setEnabledState(*b, b->isActiveAndEnabled());
        }
        // Copied because a hook may move children in the tree during the walk.
        std::vector<Transform*> children = o.transform().children();
        for (Transform* child : children) apply(child->gameObject());
    };
    apply(object);
}

void Scene::onBehaviourEnabledChanged(Behaviour& b) {
    // Set ahead of the early returns, so the next runStarts looks again even when no hook runs
    // now.
    startsMayChange_ = true;
    if (!live_ || b.gameObject().isTemplate_) return;
    if (b.gameObject().activeInHierarchy()) setEnabledState(b, b.enabled());
}

GameObject& Scene::cloneTree(const GameObject& original, Transform* parent, bool asTemplate,
                             std::unordered_map<const HandleBlock*, std::shared_ptr<HandleBlock>>& copies) {
    // Built detached, so no hook runs before the whole copy exists.
    auto copy = std::make_unique<GameObject>(original.name_);
    copy->tag_ = original.tag_;
    copy->activeSelf_ = original.activeSelf_;
    copy->isTemplate_ = asTemplate;
    Transform& t = copy->transform();
    t.setLocalPosition(original.transform().localPosition());
    t.setLocalRotation(original.transform().localRotation());
    t.setLocalScale(original.transform().localScale());
    // Each original handle is paired with its copy's. instantiate uses the map to redirect
    // references, which has to wait until the recursion has filled it for the whole tree.
    copies[original.handle().get()] = copy->handle();
    copies[original.transform().handle().get()] = t.handle();
    for (auto& c : original.components_) {
        // The new object already has its own Transform, which received the original's local pose
        // above.
        if (dynamic_cast<Transform*>(c.get())) continue;
        auto cloned = c->clone();
        if (!cloned) continue;
        cloned->owner_ = copy.get();
        copies[c->handle().get()] = cloned->handle();
        copy->components_.push_back(std::move(cloned));
    }
    if (parent) t.setParent(parent, false);
    // Moving the unique_ptr into the list does not move the object, so this reference and t stay
    // valid for the recursion and the return.
    GameObject& ref = *copy;
    copy->scene_ = this;
    (asTemplate ? templates_ : objects_).push_back(std::move(copy));
    if (!asTemplate) componentsChanged();
    for (Transform* child : original.transform().children()) cloneTree(child->gameObject(), &t, asTemplate, copies);
    return ref;
}

GameObject& Scene::instantiate(const GameObject& original, Transform* parent, const glm::vec3& position,
                               const glm::quat& rotation) {
    // cloneTree only appends, so everything from this index on belongs to the copy. With 10
    // objects present and a template of 3, the copy takes indexes 10 to 12.
    std::size_t first = objects_.size();
    std::unordered_map<const HandleBlock*, std::shared_ptr<HandleBlock>> copies;
    GameObject& root = cloneTree(original, parent, false, copies);
    root.name_ = original.name_ + "(Clone)";
    // References from the copy into the template now point into the copy; others stay.
    RefRemap remap = [&copies](const std::shared_ptr<HandleBlock>& block) {
        auto it = copies.find(block.get());
        return it == copies.end() ? block : it->second;
    };
    for (std::size_t i = first; i < objects_.size(); ++i)
        for (auto& c : objects_[i]->components_)
            for (const FieldInfo& f : c->typeInfo().fields)
                if (f.remapRefs) f.remapRefs(*c, remap);
    // The pose is set before any hook runs, so Awake and OnEnable see the copy where it was asked
    // to be.
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    for (std::size_t i = first; i < objects_.size(); ++i)
        for (auto& c : objects_[i]->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) registerBehaviour(*b);
    if (live_) {
        // Objects that hooks create while waking land past this end and are woken by their own
        // creation, so they are left out. Indexing also survives the list growing.
        std::size_t end = objects_.size();
        for (std::size_t i = first; i < end; ++i)
            if (objects_[i]->activeInHierarchy()) wake(*objects_[i]);
    }
    return root;
}

GameObject& Scene::instantiate(const GameObject& original, Transform* parent) {
    glm::vec3 pos = original.transform().localPosition();
    glm::quat rot = original.transform().localRotation();
    // The other overload expects a world pose, so the original's local pose is carried through the
    // parent. A local position of (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) gives
    // (6, 0, 0).
    if (parent) {
        pos = parent->transformPoint(pos);
        rot = parent->rotation() * rot;
    }
    return instantiate(original, parent, pos, rot);
}

// Marks the whole subtree at once, so componentsOfType leaves it out from now on, though the
// objects exist until flushDestroys.
void Scene::markDestroy(GameObject& object) {
    object.destroyRequested_ = true;
    layoutChanged();
    for (Transform* child : object.transform().children()) markDestroy(child->gameObject());
}

void Scene::destroy(GameObject& object) {
    // An object belonging to another scene is ignored.
    if (object.scene_ != this) return;
    markDestroy(object);
    anyDestroyPending_ = true;
}

void Scene::destroy(Component& component) {
    // An object cannot go on without its Transform, so destroying that destroys the object.
    if (dynamic_cast<Transform*>(&component)) {
        destroy(component.gameObject());
        return;
    }
    pendingComponentDestroys_.push_back(&component);
    anyDestroyPending_ = true;
}

// The mark goes on the root, where unloadAllButSurvivors looks for it, so the whole tree around
// the object survives.
void Scene::dontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject().surviveLoads_ = true; }

// Runs the last hooks and detaches the object, children before parents, but frees nothing:
// flushDestroys erases it afterwards. Handles are emptied only after the hooks, so a Ref to the
// object still works inside its OnDestroy.
void Scene::destroyNow(GameObject& object) {
    // A copy, since each child removes itself from its parent's list as it is destroyed.
    std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) {
        child->gameObject().destroyRequested_ = true;
        destroyNow(child->gameObject());
    }
    if (live_ && !object.isTemplate_) {
        for (auto& c : object.components_) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b) continue;
            if (b->enabledCalled_) {
                b->enabledCalled_ = false;
                engine_->guard(*b, "OnDisable", [&] { b->OnDisable(); });
            }
            if (b->awoken_) engine_->guard(*b, "OnDestroy", [&] { b->OnDestroy(); });
        }
    }
    for (auto& c : object.components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            // Entries are nulled, not erased, so positions in the list hold until compactLists
            // closes the gaps.
            std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
            std::replace(unstarted_.begin(), unstarted_.end(), b, static_cast<Behaviour*>(nullptr));
            listsDirty_ = true;
        }
    }
    // The object goes at the end of this flush, so where it stood in the world no longer
    // matters: it leaves its parent without its world pose being worked out again.
    object.transform().setParent(nullptr, false);
    object.releaseHandle();
    for (auto& c : object.components_) c->releaseHandle();
}

bool Scene::flushDestroys() {
    if (!anyDestroyPending_) return false;
    bool any = false;
    // A hook may ask for further destroys, which set the flag again and get another pass. After 16
    // passes the rest stays pending for the next call, so hooks that keep destroying cannot hang
    // the frame.
    for (int pass = 0; pass < 16 && anyDestroyPending_; ++pass) {
        anyDestroyPending_ = false;
        std::vector<Component*> components;
        // Requests made by hooks during the loop go into the emptied vector and wait for the next
        // pass.
        components.swap(pendingComponentDestroys_);
        for (Component* c : components) {
            GameObject& owner = c->gameObject();
            if (owner.destroyRequested_) continue;  // goes with its object
            auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                                   [c](const auto& p) { return p.get() == c; });
            if (it == owner.components_.end()) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c); b && live_) {
                if (b->enabledCalled_) {
                    b->enabledCalled_ = false;
                    engine_->guard(*b, "OnDisable", [&] { b->OnDisable(); });
                }
                if (b->awoken_) engine_->guard(*b, "OnDestroy", [&] { b->OnDestroy(); });
                std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
                std::replace(unstarted_.begin(), unstarted_.end(), b, static_cast<Behaviour*>(nullptr));
                listsDirty_ = true;
            }
            c->releaseHandle();
            // The hooks may have changed the list: find it again.
            auto again = std::find_if(owner.components_.begin(), owner.components_.end(),
                                      [c](const auto& p) { return p.get() == c; });
            if (again != owner.components_.end()) owner.components_.erase(again);
            componentsChanged();
            any = true;
        }
        // Roots of the destroyed subtrees first: destroyNow takes their children along.
        std::vector<GameObject*> doomed;
        // If A and its child B are both marked, only A is collected, and destroyNow reaches B
        // through it. Objects whose handle is already empty are passed over.
        for (auto* list : {&objects_, &templates_})
            for (auto& o : *list)
                if (o->destroyRequested_ && o->handle()->target &&
                    !(o->transform().parent() && o->transform().parent()->gameObject().destroyRequested_))
                    doomed.push_back(o.get());
        for (GameObject* o : doomed) destroyNow(*o);
        if (!doomed.empty()) {
            any = true;
            compactLists();
            // Both conditions are needed: an object marked by a hook during this pass still has
            // its target and must stay until its own hooks have run.
            for (auto* list : {&objects_, &templates_})
                std::erase_if(*list, [](const auto& o) { return o->destroyRequested_ && !o->handle()->target; });
            componentsChanged();
        }
    }
    compactLists();
    return any;
}

// updaters_ and fixedUpdaters_ are not nulled on destruction, so this must run before they are
// next walked. An entry stays only if behaviours_ still holds it; nulls in unstarted_ are left to
// runStarts.
void Scene::compactLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    std::erase(behaviours_, nullptr);
    auto alive = [this](Behaviour* b) { return std::find(behaviours_.begin(), behaviours_.end(), b) != behaviours_.end(); };
    std::erase_if(updaters_, [&](Behaviour* b) { return !alive(b); });
    std::erase_if(fixedUpdaters_, [&](Behaviour* b) { return !alive(b); });
}

void Scene::unloadAllButSurvivors() {
    // Each object asks its own root, so a marked root keeps its whole tree, and no recursion is
    // needed to mark the others.
    for (auto& o : objects_)
        if (!o->transform().root().gameObject().surviveLoads_) o->destroyRequested_ = true;
    for (auto& t : templates_) t->destroyRequested_ = true;
    layoutChanged();
    anyDestroyPending_ = true;
    // Flushed at once, not at the end of the frame.
    flushDestroys();
}

void Scene::adopt(Scene& staging) {
    std::size_t first = objects_.size();
    for (auto& o : staging.objects_) {
        o->scene_ = this;
        objects_.push_back(std::move(o));
    }
    for (auto& t : staging.templates_) {
        t->scene_ = this;
        templates_.push_back(std::move(t));
    }
    staging.objects_.clear();
    staging.templates_.clear();
    staging.componentsChanged();
    componentsChanged();
    // The behaviours now belong to this scene and are registered again below, so staging must not
    // keep pointers to them.
    staging.behaviours_.clear();
    staging.updaters_.clear();
    staging.fixedUpdaters_.clear();
    staging.unstarted_.clear();
    // All newcomers are registered before the first is woken, so hooks run with the whole load in
    // place.
    for (std::size_t i = first; i < objects_.size(); ++i)
        for (auto& c : objects_[i]->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) registerBehaviour(*b);
    if (!live_) return;
    std::size_t end = objects_.size();
    // The Awake of an earlier object may already have destroyed or hidden a later one.
    for (std::size_t i = first; i < end; ++i)
        if (objects_[i]->activeInHierarchy() && !objects_[i]->destroyRequested_) wake(*objects_[i]);
}

void Scene::runStarts() {
    const std::uint64_t epoch = GameObject::hierarchyEpoch();
    if (!startsMayChange_ && epoch == startsEpoch_) return;
    // What a Start changes is seen on the next frame's pass.
    startsMayChange_ = false;
    startsEpoch_ = epoch;
    // Those added by a Start wait for the next frame.
    std::size_t n = unstarted_.size();
    bool anyGone = false;
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = unstarted_[i];
        // Null means destroyed, and a started entry needs no second Start; both are swept out
        // below.
        if (!b || b->started_) {
            anyGone = true;
            continue;
        }
        // Stays in the list, so it gets its Start once it is active and enabled.
        if (!b->isActiveAndEnabled()) continue;
        b->started_ = true;
        anyGone = true;
        engine_->guard(*b, "Start", [&] { b->Start(); });
    }
    if (anyGone) std::erase_if(unstarted_, [](Behaviour* b) { return !b || b->started_; });
}

void Scene::runFixedUpdates() {
    std::size_t n = fixedUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = fixedUpdaters_[i];
        // Started behaviours only, so no FixedUpdate comes before Start. Disabled ones keep their
        // place in the order.
        if (!b->started_ || !b->isActiveAndEnabled()) continue;
        engine_->guard(*b, "FixedUpdate", [&] { b->FixedUpdate(); });
    }
}

void Scene::runUpdates() {
    // The count is fixed here: with 5 updaters, one added by an Update lands at index 5 and is not
    // reached in this pass.
    std::size_t n = updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = updaters_[i];
        if (!b->started_ || !b->isActiveAndEnabled()) continue;
        engine_->guard(*b, "Update", [&] { b->Update(); });
    }
}

void Scene::sendPause(bool paused) {
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Needs Awake but neither Start nor an enabled component: a disabled behaviour on an
        // active object is told too. Entries destroyed but not yet compacted are null.
        if (!b || !b->awoken_ || !b->gameObject().activeInHierarchy()) continue;
        engine_->guard(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
    }
}

void Scene::sendQuit() {
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->awoken_ || !b->gameObject().activeInHierarchy()) continue;
        engine_->guard(*b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
    }
}

// For "a/b/c" each root named "a" is asked for "b/c", and the search goes on if that is absent or
// inactive. When no path matches, the full text is tried as a plain name, so a name containing a
// slash can still be found.
GameObject* Scene::find(const std::string& nameOrPath) const {
    auto slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        std::string head = nameOrPath.substr(0, slash);
        for (auto& o : objects_) {
            if (o->transform().parent() || o->name_ != head) continue;
            Transform* t = o->transform().find(nameOrPath.substr(slash + 1));
            if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
    }
    for (auto& o : objects_)
        if (o->name_ == nameOrPath && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::findAny(const std::string& nameOrPath, bool* unique) const {
    if (unique) *unique = false;
    auto slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        std::string head = nameOrPath.substr(0, slash);
        for (auto& o : objects_) {
            if (o->transform().parent() || o->name_ != head) continue;
            if (Transform* t = o->transform().find(nameOrPath.substr(slash + 1))) {
                // A path hit reports unique at once, without looking at other roots; only the name
                // search below counts. Two objects named "Coin" give the first one and false.
                if (unique) *unique = true;
                return &t->gameObject();
            }
        }
    }
    GameObject* found = nullptr;
    int count = 0;
    for (auto& o : objects_)
        if (o->name_ == nameOrPath) {
            if (!found) found = o.get();
            ++count;
        }
    if (unique) *unique = count == 1;
    return found;
}

GameObject* Scene::findTemplate(const std::string& nameOrPath) const {
    auto slash = nameOrPath.find('/');
    // Without a slash the position is npos, and substr then yields the whole text as the name.
    std::string head = nameOrPath.substr(0, slash);
    for (auto& t : templates_) {
        if (t->name_ != head || t->transform().parent()) continue;
        if (slash == std::string::npos) return t.get();
        if (Transform* child = t->transform().find(nameOrPath.substr(slash + 1))) return &child->gameObject();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::findWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

GameObject* Scene::findWithTagFirst(const std::string& tag) const {
    for (auto& o : objects_)
        if (o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    // Inactive roots and those waiting to be destroyed are included.
    for (auto& o : objects_)
        if (!o->transform().parent()) out.push_back(o.get());
    return out;
}

}  // namespace engine
