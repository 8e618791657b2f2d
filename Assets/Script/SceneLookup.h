// Look-ups of scene objects by name, as the scripts do on their first frame. A name that
// finds no active object raises a missing-reference error, so the look-up's hook ends
// with one error line instead of going on with nothing.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <string>

namespace script {

// The first active object named `name`.
inline engine::GameObject& findObject(engine::Scene& scene, const std::string& name) {
    engine::Ref<engine::GameObject> ref(scene.find(name));
    ref.setLabel(engine::internLabel("\"" + name + "\""));
    return *ref;
}

// Script T on the active object named `name`; labelled `field` for error lines. Empty
// when the object carries no T.
template <class T>
engine::Ref<T> findScript(engine::Scene& scene, const std::string& name, const char* field) {
    engine::Ref<T> ref = findObject(scene, name).getComponent<T>();
    ref.setLabel(engine::internLabel(field));
    return ref;
}

}  // namespace script
