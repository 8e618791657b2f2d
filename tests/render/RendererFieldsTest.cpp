/*
 * Loads scene files given as JSON text and checks the render components they produce, in two ways:
 * through the live objects and through the JSON that dumpObject writes back. A document is first
 * loaded into a staging scene, whose errors are looked at before the context's own scene adopts
 * it. The second test stops at the errors, since its document must be refused.
 */
#include "support/FloorContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

using namespace engine;
using nlohmann::json;

namespace {

// Returns a copy of the fields of the first component of the given type in a dumped object. When
// there is none it returns a JSON null, so the caller's comparison fails with a readable
// difference.
json fieldsOf(const json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return c["fields"];
    return nullptr;
}

}  // namespace

// The render components load from a scene file and dump what they hold, materials by name.
TEST(RendererFields, LoadFromASceneFileAndDump) {
    test::FloorContext e;
    json doc = json::parse(R"({
      "name": "T",
      "materials": { "wood": { "color": [0.5, 0.3, 0.1, 1] }, "light_e": { "emission": [1, 1, 0], "pulse": true } },
      "objects": [
        { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera", "orthographicSize": 4,
            "rect": [0.5, 0, 0.5, 1], "backgroundColor": [0, 0, 0, 1], "depth": 2,
            "nearClipPlane": 0.5, "farClipPlane": 50 } ] },
        { "name": "Box", "components": [ { "type": "MeshRenderer", "mesh": "sphere",
            "materials": ["wood", "light_e"] } ] },
        { "name": "Fish", "components": [ { "type": "SkinnedMeshRenderer", "enabled": false,
            "materials": ["light_e"] } ] },
        { "name": "Flat", "components": [ { "type": "SpriteRenderer", "color": [2, 1, 1, 0.5],
            "size": [3, 4], "sprite": "sun.png", "faceCamera": true } ] },
        { "name": "Sun", "components": [ { "type": "Light", "color": [1, 1, 1], "intensity": 0.5,
            "ambient": [0.1, 0.2, 0.3] } ] }
      ] })");
    Scene staging(&e);
    auto errors = loadSceneJson(doc, "test.json", staging, e);
    ASSERT_TRUE(errors.empty()) << errors[0].text();
    // From here the objects are looked up in the context's scene, so adoption has to come before
    // every find below.
    e.scene().adopt(staging);

    auto* mesh = e.scene().find("Box")->getComponent<MeshRenderer>().get();
    ASSERT_EQ(mesh->materials().size(), 2u);
    // material() is the first entry of materials(), in the order the file lists them.
    EXPECT_EQ(mesh->material()->name, "wood");
    EXPECT_EQ(mesh->materials()[1]->emission, glm::vec3(1, 1, 0));
    EXPECT_TRUE(mesh->materials()[1]->pulse);
    EXPECT_FALSE(mesh->material()->pulse);
    // The component is still found although the file disables it; being disabled only makes it
    // invisible.
    EXPECT_FALSE(e.scene().find("Fish")->getComponent<SkinnedMeshRenderer>()->isVisible());

    json box = fieldsOf(dumpObject(*e.scene().find("Box")), "MeshRenderer");
    EXPECT_EQ(box, json::parse(R"({"mesh": "sphere", "materials": ["wood", "light_e"]})"));
    json fish = fieldsOf(dumpObject(*e.scene().find("Fish")), "SkinnedMeshRenderer");
    // The file gives Fish no mesh, so the dump shows the default, box. The enabled flag is not
    // among the dumped fields.
    EXPECT_EQ(fish, json::parse(R"({"mesh": "box", "materials": ["light_e"]})"));
    json cam = fieldsOf(dumpObject(*e.scene().find("Cam")), "Camera");
    EXPECT_EQ(cam, json::parse(R"({"orthographicSize": 4, "rect": [0.5, 0, 0.5, 1],
        "backgroundColor": [0, 0, 0, 1], "depth": 2, "nearClipPlane": 0.5, "farClipPlane": 50})"));
    json sprite = fieldsOf(dumpObject(*e.scene().find("Flat")), "SpriteRenderer");
    // The red of 2 comes back as it was, so colours above 1 are not clamped on the way.
    EXPECT_EQ(sprite, json::parse(R"({"color": [2, 1, 1, 0.5], "size": [3, 4], "sprite": "sun.png", "faceCamera": true})"));
    json sun = fieldsOf(dumpObject(*e.scene().find("Sun")), "Light");
    // A half has an exact binary form, so plain equality holds; 0.1 from the ambient colour would
    // depend on the precision it is stored in.
    EXPECT_EQ(sun["intensity"], 0.5);
    EXPECT_EQ(Camera::main(e.scene())->orthographicSize, 4);
}

TEST(RendererFields, AnUnknownMaterialIsALoadError) {
    test::FloorContext e;
    json doc = json::parse(R"({ "name": "T", "materials": { "wood": {} },
      "objects": [ { "name": "Box", "components": [ { "type": "MeshRenderer", "materials": ["stone"] } ] } ] })");
    Scene staging(&e);
    auto errors = loadSceneJson(doc, "test.json", staging, e);
    // Exactly one error also shows that wood, defined with no fields, is accepted.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text().find("stone"), std::string::npos) << errors[0].text();
}
