// Renderer data: what the drawing code reads. The component's enabled flag is its visible
// flag. Meshes are named: the primitives "box", "sphere", "cylinder", "cone", "plane",
// "quad", "disc", "tube", "ring", or a model of Assets/Models.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using MaterialList = std::vector<std::shared_ptr<Material>>;

// What mesh and skinned-mesh renderers share.
class Renderer : public Component {
public:
    static const char* staticTypeName() { return "Renderer"; }
    std::string mesh = "box";
    bool isVisible() const { return enabled(); }
    void setVisible(bool visible) { setEnabled(visible); }
    const MaterialList& materials() const { return materials_; }
    void setMaterials(MaterialList materials) { materials_ = std::move(materials); }
    // The first material, or nullptr.
    std::shared_ptr<Material> material() const { return materials_.empty() ? nullptr : materials_[0]; }
    void setMaterial(std::shared_ptr<Material> m) {
        if (materials_.empty()) materials_.push_back(std::move(m));
        else materials_[0] = std::move(m);
    }

protected:
    template <class C>
    static void describeRenderer(TypeBuilder<C>& type);
    MaterialList materials_;
};

class MeshRenderer final : public Renderer {
    SPOTFAKE_TYPE(MeshRenderer)
};

// A mesh renderer of a rigged model; drawn in its rest pose.
class SkinnedMeshRenderer final : public Renderer {
    SPOTFAKE_TYPE(SkinnedMeshRenderer)
};

// A flat, unlit, coloured quad facing its transform's -Z (towards a default camera), or
// turned to face each camera that draws it. Drawn after the meshes, blended, farthest
// first. The colour is stored as given (components above 1 included) and clamped when drawn.
class SpriteRenderer final : public Component {
    SPOTFAKE_TYPE(SpriteRenderer)
public:
    glm::vec4 color{1, 1, 1, 1};
    glm::vec2 size{1, 1};
    std::string sprite;  // a PNG image of Assets/ ("Images/sun.png"), or empty for a plain quad
    bool faceCamera = false;  // a billboard: turned to face the camera, scaled by the transform
    bool isVisible() const { return enabled(); }
    void setVisible(bool visible) { setEnabled(visible); }
};

// A directional light: shines along its transform's forward.
class Light final : public Component {
    SPOTFAKE_TYPE(Light)
public:
    glm::vec3 color{1, 0.96f, 0.9f};
    float intensity = 1;
    glm::vec3 ambient{0.35f, 0.35f, 0.4f};  // from the sky: lights faces that look up
    // From the ground, lighting faces that look down (a hemisphere between the two); a
    // negative colour (the default) means the same as `ambient`.
    glm::vec3 groundAmbient{-1, -1, -1};
    bool hasGroundAmbient() const { return groundAmbient.r >= 0 && groundAmbient.g >= 0 && groundAmbient.b >= 0; }
};

}  // namespace engine
