// Scene files: references by path or unique name, typed by the field; and the error each
// kind of bad file gives (file, JSON path, what was expected, what was found).
#include "support/Recorder.h"

#include "engine/scene/SceneDump.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Controls.h"

#include <fstream>
#include <gtest/gtest.h>

using nlohmann::json;
using test::Recorder;

namespace {

TEST(SceneFile, ReferencesResolveByPathOrUniqueNameAndAreTypedByTheField) {
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T", "objects": [
        {"name": "rig", "children": [{"name": "cam", "position": [1, 2, 3]}]},
        {"name": "user", "components": [{"type": "Recorder", "label": "u", "other": "rig/cam"}]},
        {"name": "user2", "components": [{"type": "Recorder", "other": "cam"}]}]})js"_json);
    auto* cam = e.scene().find("rig/cam");
    EXPECT_EQ(e.scene().find("user")->getComponent<Recorder>()->other.get(), cam);
    EXPECT_EQ(e.scene().find("user2")->getComponent<Recorder>()->other.get(), cam);
    EXPECT_EQ(cam->transform().position(), glm::vec3(1, 2, 3));
}

TEST(SceneFile, EachBadFileGivesItsError) {
    struct Case {
        const char* name;
        const char* doc;
        const char* error;
    };
    const Case cases[] = {
        {"not an object", R"js([1, 2])js", R"js(test.json: $: expected a scene object {"name": ..., "objects": [...]}, found an array of 2)js"},
        {"unknown section", R"js({"name": "T", "objectz": []})js", R"js(test.json: $.objectz: expected one of name, materials, objects, templates; found "objectz")js"},
        {"object without name", R"js({"name": "T", "objects": [{"tag": "x"}]})js", R"js(test.json: $.objects[0]: expected a "name", found none)js"},
        {"bad position", R"js({"name": "T", "objects": [{"name": "a", "position": [1, 2]}]})js", R"js(test.json: $.objects[0].position: expected an array of 3 numbers, found an array of 2)js"},
        {"unknown type", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Gamemanager"}]}]})js", R"js(test.json: $.objects[0].components[0].type: expected a known component type, found "Gamemanager")js"},
        {"unknown field", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Recorder", "lable": "x"}]}]})js", R"js(test.json: $.objects[0].components[0].lable: expected a field of Recorder, found "lable" (no such field))js"},
        {"run-time state", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Recorder", "updates": 3}]}]})js", R"js(test.json: $.objects[0].components[0].updates: expected a field of Recorder, found "updates" (run-time state, not set in scene files))js"},
        {"wrong field type", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Idle", "value": "3"}]}]})js", R"js(test.json: $.objects[0].components[0].value: expected an integer, found "3")js"},
        {"missing reference", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Recorder", "other": "Main Camera"}]}]})js", R"js(test.json: $.objects[0].components[0].other: expected an object, found "Main Camera (no such object)")js"},
        {"ambiguous name", R"js({"name": "T", "objects": [{"name": "b"}, {"name": "b"}, {"name": "a", "components": [{"type": "Recorder", "other": "b"}]}]})js", R"js(test.json: $.objects[2].components[0].other: expected an object, found "b (more than one object has that name; write its path)")js"},
        {"nested error path", R"js({"name": "T", "objects": [{"name": "a", "children": [{"name": "b", "children": [{"name": "c", "active": 1}]}]}]})js", R"js(test.json: $.objects[0].children[0].children[0].active: expected true or false, found the number 1)js"},
        {"unknown mesh", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "MeshRenderer", "mesh": "cube"}]}]})js", R"js(test.json: $.objects[0].components[0].mesh: expected a mesh: box, sphere, cylinder, cone, plane or quad, found "cube")js"},
        {"bad material", R"js({"name": "T", "materials": {"m": {"colour": [1, 1, 1, 1]}}})js", R"js(test.json: $.materials.m.colour: expected color, emission or pulse, found "colour")js"},
    };
    engine::Engine e{engine::EngineConfig{}};
    for (const auto& c : cases) {
        auto errors = test::loadErrors(e, json::parse(c.doc));
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_EQ(errors[0].text(), c.error) << c.name;
    }
}

TEST(SceneFile, FieldsLoadInTheOrderTheTypeDeclaresThem) {
    // "value" sorts before "wholeNumbers" and "maxValue" in the file; the range and the
    // rounding still apply to it.
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T", "objects": [{"name": "s", "components": [
        {"type": "Slider", "value": 2.6, "wholeNumbers": true, "maxValue": 5}]}]})js"_json);
    EXPECT_EQ(e.scene().find("s")->getComponent<engine::Slider>()->value(), 3.0f);
}

TEST(SceneFile, ABadFileBuildsNothingAndAllErrorsAreListed) {
    engine::Engine e{engine::EngineConfig{}};
    auto errors = test::loadErrors(e, R"js({"name": "T", "objects": [
        {"name": "a", "components": [{"type": "Recorder", "other": "x"}]},
        {"name": "b", "position": "here"}]})js"_json);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(e.scene().objects().empty());
}

TEST(SceneFile, SyntaxErrorsNameLineAndColumn) {
    test::TempDir dir;
    auto file = dir.path / "Broken.json";
    std::ofstream(file) << "{\n  \"name\": \"Broken\",\n  \"objects\": [,]\n}\n";
    engine::Engine e{engine::EngineConfig{}};
    engine::Scene staging(&e);
    auto errors = engine::loadSceneFile(file, staging, e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text(), "Broken.json: $: expected valid JSON, found a syntax error at line 3, column 15");
}

TEST(SceneFile, TheDumpShowsRegisteredFieldsAndReferencesAsPaths) {
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T", "objects": [
        {"name": "rig", "tag": "Rig", "position": [0, 1, 0], "children": [{"name": "cam"}]},
        {"name": "user", "active": false, "components": [{"type": "Recorder", "label": "u", "other": "rig/cam", "enabled": false}]}]})js"_json);
    json dump = engine::dumpScene(e);
    EXPECT_EQ(dump["name"], "T");
    ASSERT_EQ(dump["objects"].size(), 3u);
    EXPECT_EQ(dump["objects"][1]["path"], "rig/cam");
    EXPECT_EQ(dump["objects"][1]["position"], json::parse("[0.0, 1.0, 0.0]"));
    const json& user = dump["objects"][2];
    EXPECT_EQ(user["active"], false);
    EXPECT_EQ(user["components"][1]["type"], "Recorder");
    EXPECT_EQ(user["components"][1]["enabled"], false);
    EXPECT_EQ(user["components"][1]["fields"]["other"], "rig/cam");
    EXPECT_EQ(user["components"][1]["fields"]["updates"], 0);
    EXPECT_EQ(user["components"][0]["type"], "Transform");
}

}  // namespace
