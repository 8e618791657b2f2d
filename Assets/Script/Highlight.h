// What a found difference looks like, and how a tapped name is matched: the pickers and
// the play controller share these.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/Renderers.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace script {

// The orange tint of found sprites. These are the colour components themselves (1 is full
// intensity), not bytes: the sprite is drawn saturated, as the game has always shown it.
inline const glm::vec4 kOrangeTint{255.0f, 100.0f, 0.0f, 1.0f};

// Replaces every entry of the object's mesh renderer material list by `material`. An
// object without a mesh renderer keeps its materials; children are not painted.
inline void paint(engine::GameObject& object, const std::shared_ptr<engine::Material>& material) {
    engine::Ref<engine::MeshRenderer> renderer = object.getComponent<engine::MeshRenderer>();
    if (!renderer) return;
    renderer->setMaterials(engine::MaterialList(renderer->materials().size(), material));
}

// A keyword matches when the name holds it as an exact, case-sensitive substring.
inline bool nameHolds(const std::string& name, const std::string& keyword) {
    return name.find(keyword) != std::string::npos;
}

}  // namespace script
