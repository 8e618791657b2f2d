// Material: a named surface colour and emission, shared by renderers. Scene files define
// their materials by name in "materials"; fields refer to them by that name.
#pragma once

#include "engine/core/FieldCodec.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

struct Material {
    std::string name;
    glm::vec4 color{1, 1, 1, 1};
    glm::vec3 emission{0, 0, 0};  // added to the lit colour: makes a material glow
    bool vertexColors = true;     // false: a model drawn in the material's colour alone
    // A highlight: drawn as a bright tint of its emission that pulses, with a light rim,
    // so it stands out against any ground.
    bool pulse = false;
};

template <>
struct Codec<std::shared_ptr<Material>> {
    static void read(const nlohmann::json& j, std::shared_ptr<Material>& m, LoadContext& ctx);
    static nlohmann::json write(const std::shared_ptr<Material>& m) {
        if (!m) return nullptr;
        return m->name;
    }
};

}  // namespace engine
