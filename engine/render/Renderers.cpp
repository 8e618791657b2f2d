#include "engine/render/Renderers.h"

#include "engine/scene/TypeRegistry.h"

namespace engine {

template <class C>
void Renderer::describeRenderer(TypeBuilder<C>& type) {
    // Materials are written by name in scene files and in the dump.
    type.field("mesh", &Renderer::mesh).field("materials", &Renderer::materials_);
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& type) { describeRenderer(type); }
void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& type) { describeRenderer(type); }

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& type) {
    type.field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("sprite", &SpriteRenderer::sprite);
}

void Light::describe(TypeBuilder<Light>& type) {
    type.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient);
}

SPOTFAKE_REGISTER(MeshRenderer)
SPOTFAKE_REGISTER(SkinnedMeshRenderer)
SPOTFAKE_REGISTER(SpriteRenderer)
SPOTFAKE_REGISTER(Light)

}  // namespace engine
