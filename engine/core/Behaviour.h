// Behaviour: a game script attached to a scene object.
//
// The lifecycle, hook by hook (the engine calls each one inside a guard: an empty Ref used
// in a hook writes one error line and ends that one call; the game goes on):
//   Awake()                  once, when the object is first active in the hierarchy (at
//                            scene load or instantiation); every object of the scene exists.
//   OnEnable() / OnDisable() each time the behaviour becomes enabled on an active object, or
//                            stops being so.
//   Start()                  once, at the start of the first frame in which the behaviour is
//                            enabled on an active object, before any FixedUpdate or Update of
//                            that frame. Objects made during a frame start in the next one.
//   FixedUpdate()            every fixed step (Time::fixedDeltaTime, 0.02 s), before physics.
//   Update()                 every frame, after the fixed steps.
//   OnApplicationPause(p)    when the app is paused (true) or resumed (false).
//   OnApplicationQuit()      when the app quits, before the store is flushed.
//   OnDestroy()              when the object or the behaviour is destroyed (end of frame or
//                            scene unload); its Refs still work during the call.
// FixedUpdate and Update are only called on types that define them, so idle scripts cost
// nothing per frame. Pause, quit and destroy reach every behaviour of an active object,
// enabled or not.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {

class Behaviour : public Component {
public:
    static const char* staticTypeName() { return "Behaviour"; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    void setEnabled(bool enabled) override;
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Calls this behaviour's registered operation `operation` after `delay` seconds. The
    // call fires even while the behaviour is disabled and is dropped with its object.
    void Invoke(const std::string& operation, float delay);
    // Cancels every pending delayed call of this behaviour (of one operation, if given).
    void CancelInvoke(const std::string& operation = {});

protected:
    Behaviour() = default;
    // A copy starts its lifecycle afresh.
    Behaviour(const Behaviour& other) : Component(other) {}

private:
    friend class Scene;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

}  // namespace engine
