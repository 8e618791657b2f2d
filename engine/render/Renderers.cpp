#include "engine/render/Renderers.h"

#include "engine/core/Context.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

template <class C>
void Renderer::describeRenderer(TypeBuilder<C>& type) {
    // Materials are written by name in scene files and in the dump.
    // A mesh name the renderer does not know would draw nothing: refuse it at load. A name
    // that is no primitive names a model of Assets/Models, which must load.
    type.checkedField("mesh", &Renderer::mesh,
                      [](const std::string& mesh, const nlohmann::json& found, LoadContext& ctx) {
                          if (!found.is_string() || meshByName(mesh)) return;
                          std::vector<std::string> errors;
                          if (modelByName(ctx.engine().config().assetsDir, mesh, &errors)) return;
                          for (const std::string& e : errors)
                              if (e.find("cannot read") == std::string::npos) return ctx.errorMessage("model " + e);
                          ctx.error("a mesh: box, sphere, cylinder, cone, plane, quad, disc, tube or ring, or a model of Models/", found);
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
    type.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient)
        .field("groundAmbient", &Light::groundAmbient);
}

SPOTFAKE_REGISTER(MeshRenderer)
SPOTFAKE_REGISTER(SkinnedMeshRenderer)
SPOTFAKE_REGISTER(SpriteRenderer)
SPOTFAKE_REGISTER(Light)

}  // namespace engine
