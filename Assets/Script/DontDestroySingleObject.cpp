/*
 * Claims a static reference in Awake; while that reference is live, a later instance destroys its
 * whole object and leaves the first one registered.
 */
#include "Script/DontDestroySingleObject.h"

#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

engine::Ref<DontDestroySingleObject> DontDestroySingleObject::instance_;

void DontDestroySingleObject::Awake() {
    if (instance_) {
        scene().destroy(gameObject());
        return;
    }
    instance_ = this;
    scene().dontDestroyOnLoad(gameObject());
}

void DontDestroySingleObject::describe(engine::TypeBuilder<DontDestroySingleObject>&) {}

SPOTFAKE_REGISTER(DontDestroySingleObject)
