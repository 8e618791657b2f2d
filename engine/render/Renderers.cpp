#include "engine/render/Renderers.h"

#include "engine/render/Mesh.h"

#include "engine/scene/TypeRegistry.h"

namespace engine {

template <class C>
void Renderer::describeRenderer(TypeBuilder<C>& type) {
    // Materials are written by name in scene files and in the dump.
    // A mesh name the renderer does not know would draw nothing: refuse it at load.
    type.checkedField("mesh", &Renderer::mesh,
                      [](const std::string& mesh, const nlohmann::json& found, LoadContext& ctx) {
                          if (found.is_string() && !meshByName(mesh))
                              ctx.error("a mesh: box, sphere, cylinder, cone, plane or quad", found);
                      })
        .field("materials", &Renderer::materials_);
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& type) { describeRenderer(type); }
void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& type) { describeRenderer(type); }

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& type) {
    type.field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("sprite", &SpriteRenderer::sprite)
        .field("faceCamera", &SpriteRenderer::faceCamera);
}

void Light::describe(TypeBuilder<Light>& type) {
    type.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient);
}

SPOTFAKE_REGISTER(MeshRenderer)
SPOTFAKE_REGISTER(SkinnedMeshRenderer)
SPOTFAKE_REGISTER(SpriteRenderer)
SPOTFAKE_REGISTER(Light)

}  // namespace engine
