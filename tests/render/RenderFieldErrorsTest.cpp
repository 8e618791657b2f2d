// The renderer's parts of a scene file (meshes, materials) give their errors like any other field.
#include "support/FloorContext.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneFile, RenderFieldsGiveTheirErrors) {
    struct Case {
        const char* name;
        const char* doc;
        const char* error;
    };
    // The whole text is compared: file, path to the field, what is accepted and what was found. A
    // new primitive or material field therefore changes the expected text here.
    const Case cases[] = {
        {"unknown mesh", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "MeshRenderer", "mesh": "cube"}]}]})js", R"js(test.json: $.objects[0].components[0].mesh: expected a mesh: box, sphere, cylinder, cone, plane, quad, disc, tube or ring, or a model of Models/, found "cube")js"},
        {"bad material", R"js({"name": "T", "materials": {"m": {"colour": [1, 1, 1, 1]}}})js", R"js(test.json: $.materials.m.colour: expected color, emission, vertexColors or pulse, found "colour")js"},
    };
    test::FloorContext e;
    for (const auto& c : cases) {
        auto errors = test::loadErrors(e, nlohmann::json::parse(c.doc));
        // Stops the test before errors[0] is read from an empty list.
        ASSERT_FALSE(errors.empty()) << c.name;
        // Only the first error is compared, so further ones would not fail the case.
        EXPECT_EQ(errors[0].text(), c.error) << c.name;
    }
}

}  // namespace
