// The game's play scenes as built for the player: every tagged (tappable) object is drawn
// by a model of Assets/Models, and its box collider is the box of what is drawn.
#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Model.h"
#include "engine/render/Renderers.h"

#include <gtest/gtest.h>

namespace {

void expectVecNear(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2e-3f) << what << " [" << k << "]";
}

}  // namespace

TEST(Dioramas, EveryTappableObjectIsAModelWithAColliderFittingIt) {
    for (const char* sceneName : {"F_Stage1(Test)", "Sea_Stage(Test)"}) {
        SCOPED_TRACE(sceneName);
        engine::EngineConfig config;
        config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
        engine::Engine engine(config);
        ASSERT_TRUE(engine.loadSceneNow(sceneName));
        int tagged = 0;
        for (const auto& object : engine.scene().objects()) {
            if (object->tag() != "Fake" && object->tag() != "True") continue;
            ++tagged;
            const std::string what = object->name();
            auto renderer = object->getComponent<engine::MeshRenderer>();
            auto collider = object->getComponent<engine::BoxCollider>();
            ASSERT_TRUE(renderer && collider) << what;
            const engine::Model* model = engine::modelByName(config.assetsDir, renderer->mesh);
            ASSERT_NE(model, nullptr) << what << " draws \"" << renderer->mesh << "\", no model";
            expectVecNear(collider->center, (model->boundsMin + model->boundsMax) * 0.5f, what + " collider centre");
            expectVecNear(collider->size, model->boundsMax - model->boundsMin, what + " collider size");
        }
        EXPECT_EQ(tagged, 50);  // five differences, two views, five stages
    }
}
