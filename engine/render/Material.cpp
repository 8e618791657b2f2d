/*
 * Turns the "materials" section of a scene file into shared Material objects, and a material name
 * in a field into one of them. The two halves meet in the LoadContext: readMaterials() adds each
 * material under its name, and the codec looks the name up there.
 */
#include "engine/render/Material.h"

#include "engine/scene/SceneLoader.h"

namespace engine {

void Codec<std::shared_ptr<Material>>::read(const nlohmann::json& j, std::shared_ptr<Material>& m,
                                            LoadContext& ctx) {
    // Cleared first, so a null or a value of the wrong type leaves the field empty instead of
    // keeping its old material.
    m.reset();
    if (j.is_null()) return;
    if (!j.is_string()) return ctx.error("a material name", j);
    m = ctx.material(j.get<std::string>());
    if (!m) {
        std::string known;
        for (auto& n : ctx.materialNames()) known += (known.empty() ? "" : ", ") + n;
        ctx.error("one of the scene's materials (" + (known.empty() ? std::string("none defined") : known) + ")", j);
    }
}

namespace {

// A scene file's "materials": name -> {"color", "emission", "vertexColors", "pulse"}.
void readMaterials(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.error("an object of material name to material", j);
    for (auto& [name, m] : j.items()) {
        // Puts the material's name on the context's path while its entry is read.
        PathScope scope(ctx, name);
        auto material = std::make_shared<Material>();
        material->name = name;
        if (!m.is_object()) {
            ctx.error("a material {\"color\": [r, g, b, a], \"emission\": [r, g, b]}", m);
            continue;
        }
        // An unknown key is reported, but the material is still added with its other values.
        for (auto& [key, value] : m.items()) {
            PathScope field(ctx, key);
            if (key == "color")
                Codec<glm::vec4>::read(value, material->color, ctx);
            else if (key == "emission")
                Codec<glm::vec3>::read(value, material->emission, ctx);
            else if (key == "vertexColors")
                Codec<bool>::read(value, material->vertexColors, ctx);
            else if (key == "pulse")
                Codec<bool>::read(value, material->pulse, ctx);
            else
                ctx.errorMessage("expected color, emission, vertexColors or pulse, found \"" + key + "\"");
        }
        ctx.addMaterial(name, std::move(material));
    }
}

// Initialising this constant is what registers the reader; its value is not used.
[[maybe_unused]] const bool materialsRead = registerSceneSection("materials", readMaterials);

}  // namespace

}  // namespace engine
