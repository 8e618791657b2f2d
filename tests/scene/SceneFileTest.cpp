// Scene files: references by path or unique name, typed by the field; and the error each
// kind of bad file gives (file, JSON path, what was expected, what was found).
#include "support/FloorContext.h"
#include "support/Recorder.h"

#include "engine/scene/SceneDump.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <gtest/gtest.h>

using nlohmann::json;
using test::Recorder;
namespace fs = std::filesystem;

namespace {

// Both spellings must end at one object: "rig/cam" walks down from the top, while the bare "cam"
// is looked up by name, which works because no other object is called that.
TEST(SceneFile, ReferencesResolveByPathOrUniqueNameAndAreTypedByTheField) {
    test::FloorContext e;
    test::adoptJson(e, R"js({"name": "T", "objects": [
        {"name": "rig", "children": [{"name": "cam", "position": [1, 2, 3]}]},
        {"name": "user", "components": [{"type": "Recorder", "label": "u", "other": "rig/cam"}]},
        {"name": "user2", "components": [{"type": "Recorder", "other": "cam"}]}]})js"_json);
    auto* cam = e.scene().find("rig/cam");
    EXPECT_EQ(e.scene().find("user")->getComponent<Recorder>()->other.get(), cam);
    EXPECT_EQ(e.scene().find("user2")->getComponent<Recorder>()->other.get(), cam);
    EXPECT_EQ(cam->transform().position(), glm::vec3(1, 2, 3));
}

// A path's head is a top-level object, the first of that name whose children hold the rest;
// a name that is no path (it holds a "/") is still found as a name.
TEST(SceneFile, PathsStartAtTheFirstTopLevelObjectThatHoldsThem) {
    test::FloorContext e;
    // The first rig holds only "other", so looking up "rig/cam" has to pass it over and try the
    // second rig instead of failing at the first match of the head. The rig under stand is no
    // candidate, as it is not at the top.
    test::adoptJson(e, R"js({"name": "T", "objects": [
        {"name": "rig", "children": [{"name": "other"}]},
        {"name": "rig", "children": [{"name": "cam"}]},
        {"name": "stand", "children": [{"name": "rig", "children": [{"name": "lamp"}]}]},
        {"name": "a/b"},
        {"name": "user", "components": [{"type": "Recorder", "other": "rig/cam"}]},
        {"name": "user2", "components": [{"type": "Recorder", "other": "a/b"}]}]})js"_json);
    EXPECT_EQ(e.scene().find("user")->getComponent<Recorder>()->other.get(), e.scene().find("rig/cam"));
    EXPECT_EQ(e.scene().find("user2")->getComponent<Recorder>()->other.get(), e.scene().find("a/b"));

    // A rig with a lamp does exist here, but only below stand. A path is not looked for in the
    // middle of the tree, so "rig/lamp" finds nothing. The error points at objects[1], the user,
    // since indices count from 0.
    auto errors = test::loadErrors(e, R"js({"name": "T", "objects": [
        {"name": "stand", "children": [{"name": "rig", "children": [{"name": "lamp"}]}]},
        {"name": "user", "components": [{"type": "Recorder", "other": "rig/lamp"}]}]})js"_json);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text(), "test.json: $.objects[1].components[0].other: expected an object, found \"rig/lamp (no such object)\"");
}

TEST(SceneFile, EachBadFileGivesItsError) {
    struct Case {
        const char* name;
        const char* doc;
        const char* error;
    };
    // In the range rows, -2147483649 is one below the smallest 32-bit integer and 3000000000 is
    // above the largest, 2147483647. 18446744073709551615 is 2^64 - 1, which a plain cast to a
    // signed integer would turn into -1 and let through. 1e39 is a good double but above the
    // largest float, about 3.4e38. In a vector the path goes on to the element, as in position[1].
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
        {"float out of range", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Dice", "every": 1e39}]}]})js", R"js(test.json: $.objects[0].components[0].every: expected a number within a float's range (at most 3.4e38 either way), found the number 1e+39)js"},
        {"vector element out of range", R"js({"name": "T", "objects": [{"name": "a", "position": [0, -1e39, 0]}]})js", R"js(test.json: $.objects[0].position[1]: expected a number within a float's range (at most 3.4e38 either way), found the number -1e+39)js"},
        {"int out of range", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Idle", "value": 3000000000}]}]})js", R"js(test.json: $.objects[0].components[0].value: expected a 32-bit integer, found the number 3000000000)js"},
        {"int that would wrap", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Idle", "value": 18446744073709551615}]}]})js", R"js(test.json: $.objects[0].components[0].value: expected a 32-bit integer, found the number 18446744073709551615)js"},
        {"int below range", R"js({"name": "T", "objects": [{"name": "a", "components": [{"type": "Idle", "value": -2147483649}]}]})js", R"js(test.json: $.objects[0].components[0].value: expected a 32-bit integer, found the number -2147483649)js"},
    };
    test::FloorContext e;
    for (const auto& c : cases) {
        auto errors = test::loadErrors(e, json::parse(c.doc));
        // A document that loads by mistake ends the test here, because errors[0] of an empty
        // vector is undefined. A wrong text fails only its own row and the rest still run.
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_EQ(errors[0].text(), c.error) << c.name;
    }
}

// The faults are of different kinds, a reference with no target and a position that is no array,
// so a count of 2 means that neither hides the other. Object "a" is well formed apart from its
// reference, yet it must not be left in the scene.
TEST(SceneFile, ABadFileBuildsNothingAndAllErrorsAreListed) {
    test::FloorContext e;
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
    test::FloorContext e;
    engine::Scene staging(&e);
    auto errors = engine::loadSceneFile(file, staging, e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text(), "Broken.json: $: expected valid JSON, found a syntax error at line 3, column 15");
}

// A file read again is built again from what it holds now: the same text twice, then an
// edit of the same length (as an editor saving within one second writes), then a bad one.
TEST(SceneFile, AFileLoadedAgainReadsItsTextAfresh) {
    test::TempDir dir;
    auto file = dir.path / "Again.json";
    // Each call makes a new context and a new scene, so an old result could only come back from
    // something kept outside both. The result is the x of "a", or -1 when there was an error or no
    // "a"; the texts use only 1 and 2, so -1 always means failure.
    auto load = [&](const char* text, std::vector<engine::LoadError>* errors = nullptr) {
        std::ofstream(file, std::ios::trunc) << text;
        test::FloorContext e;
        engine::Scene staging(&e);
        auto found = engine::loadSceneFile(file, staging, e);
        if (errors) *errors = found;
        return found.empty() && staging.find("a") ? staging.find("a")->transform().localPosition().x : -1.0f;
    };
    EXPECT_EQ(load(R"js({"name": "Again", "objects": [{"name": "a", "position": [1, 0, 0]}]})js"), 1.0f);
    EXPECT_EQ(load(R"js({"name": "Again", "objects": [{"name": "a", "position": [1, 0, 0]}]})js"), 1.0f);
    EXPECT_EQ(load(R"js({"name": "Again", "objects": [{"name": "a", "position": [2, 0, 0]}]})js"), 2.0f);
    std::vector<engine::LoadError> errors;
    EXPECT_EQ(load(R"js({"name": "Again", "objects": [{"name": "a", "position": [2, 0]}]})js", &errors), -1.0f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text(), "Again.json: $.objects[0].position: expected an array of 3 numbers, found an array of 2");
    // After the refused text the good one must load again: neither the failure nor the earlier
    // load of this same text may stand in the way.
    EXPECT_EQ(load(R"js({"name": "Again", "objects": [{"name": "a", "position": [2, 0, 0]}]})js"), 2.0f);
}

// An edit of one character is seen wherever it lies, among the last few bytes too, whatever
// the text's length.
TEST(SceneFile, AnEditOfOneCharacterAnywhereIsSeen) {
    test::TempDir dir;
    auto file = dir.path / "Edit.json";
    auto load = [&](const std::string& text) {
        std::ofstream(file, std::ios::trunc) << text;
        test::FloorContext e;
        engine::Scene staging(&e);
        auto found = engine::loadSceneFile(file, staging, e);
        EXPECT_TRUE(found.empty()) << text;
        const engine::GameObject* a = staging.find("a");
        return a ? a->transform().localPosition() : glm::vec3(-1);
    };
    // Pads 0 to 8 take the text's length through all eight remainders of a division by 8. The
    // spaces mean nothing in JSON, so the scene stays the same.
    for (std::size_t pad = 0; pad < 9; ++pad) {  // the last digit ends in each place of a word
        SCOPED_TRACE(pad);
        auto text = [&](int x, int y, int z) {
            return "{" + std::string(pad, ' ') + R"js("name": "Edit", "objects": [{"name": "a", "position": [)js" +
                   std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]}]}";
        };
        EXPECT_EQ(load(text(1, 1, 1)), glm::vec3(1, 1, 1));
        EXPECT_EQ(load(text(1, 1, 1)), glm::vec3(1, 1, 1));
        // From here each text differs from the one before in a single digit, at the same length.
        // The last edit changes z, which is followed only by "]}]}", so the edited byte is the
        // fifth from the end.
        EXPECT_EQ(load(text(2, 1, 1)), glm::vec3(2, 1, 1));
        EXPECT_EQ(load(text(2, 3, 1)), glm::vec3(2, 3, 1));
        EXPECT_EQ(load(text(2, 3, 4)), glm::vec3(2, 3, 4));
    }
}

TEST(SceneFile, NumbersAtTheEdgeOfTheirRangeStillLoad) {
    test::FloorContext e;
    // 3.4e38 is just below the largest float, about 3.403e38, and -2147483648 is the smallest
    // 32-bit integer itself. 1e-45 is below the smallest normal float but rounds to the smallest
    // subnormal, about 1.4e-45, so being tiny must not get a number refused.
    test::adoptJson(e, R"js({"name": "T", "objects": [{"name": "a", "position": [3.4e38, -3.4e38, 0],
        "components": [{"type": "Idle", "value": -2147483648}, {"type": "Dice", "every": 1e-45}]}]})js"_json);
    auto* a = e.scene().find("a");
    EXPECT_EQ(a->getComponent<test::Idle>()->value, -2147483648);
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 3.4e38f);
}

// Faults of the file's text itself, found before any object is built.
TEST(SceneFile, DuplicateKeysAndDeepNestingAreRefusedWithTheirPath) {
    std::string deep = R"js({"name": "Deep", "objects": [)js";
    for (int i = 0; i < 20000; ++i) deep += R"js({"name": "n", "children": [)js";
    for (int i = 0; i < 20000; ++i) deep += "]}";
    deep += "]}";
    std::string deepPath = "$.objects";
    // The root and the objects array are levels 1 and 2, and 127 rounds of an object and its
    // children array bring the depth to 2 + 254 = 256. The object after them, the final [0] of the
    // expected error, is level 257 and the first one too deep.
    for (int i = 0; i < 127; ++i) deepPath += "[0].children";
    struct Case {
        const char* file;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"Dup.json", R"js({"name": "Dup", "objects": [{"name": "a", "tag": "x", "name": "b"}]})js",
         R"js(Dup.json: $.objects[0].name: expected each key once in an object, found "name" again)js"},
        {"Dup.json", R"js({"name": "Dup", "objects": [{"name": "a", "components": [{"type": "Dice", "every": 1, "every": 2}]}]})js",
         R"js(Dup.json: $.objects[0].components[0].every: expected each key once in an object, found "every" again)js"},
        {"Dup.json", R"js({"name": "Dup", "materials": {"m": {}, "m": {}}})js",
         R"js(Dup.json: $.materials.m: expected each key once in an object, found "m" again)js"},
        {"Deep.json", deep, "Deep.json: " + deepPath + "[0]: expected JSON nested at most 256 deep, found deeper"},
    };
    test::TempDir dir;
    test::FloorContext e;
    for (const auto& c : cases) {
        std::ofstream(dir.path / c.file) << c.text;
        engine::Scene staging(&e);
        auto errors = engine::loadSceneFile(dir.path / c.file, staging, e);
        ASSERT_EQ(errors.size(), 1u) << c.error;
        EXPECT_EQ(errors[0].text(), c.error);
        EXPECT_TRUE(staging.objects().empty());
    }
}

TEST(SceneFile, ObjectsNestAtMostAHundredDeep) {
    // depth counts objects: the leaf is one and the loop wraps it depth - 1 times, so chain(1) is
    // the leaf alone. chain(100) has 2 + 100 + 99 = 201 levels of JSON, under the 256 allowed in a
    // file's text, so the limit on objects is the one reached first.
    auto chain = [](int depth) {
        json object = {{"name", "leaf"}};
        for (int i = 1; i < depth; ++i) object = {{"name", "n"}, {"children", json::array({object})}};
        return json{{"name", "T"}, {"objects", json::array({object})}};
    };
    test::FloorContext e;
    EXPECT_TRUE(test::loadErrors(e, chain(100)).empty());
    auto errors = test::loadErrors(e, chain(101));
    ASSERT_EQ(errors.size(), 1u);
    std::string path = "$.objects[0]";
    // Adds 99 steps to the top object, which names the 100th; the error is placed on that object's
    // children key, not on the 101st object.
    for (int i = 1; i < 100; ++i) path += ".children[0]";
    EXPECT_EQ(errors[0].text(), "test.json: " + path + ".children: expected objects nested at most 100 deep, found children deeper");
}

TEST(SceneFile, TheDumpShowsRegisteredFieldsAndReferencesAsPaths) {
    test::FloorContext e;
    test::adoptJson(e, R"js({"name": "T", "objects": [
        {"name": "rig", "tag": "Rig", "position": [0, 1, 0], "children": [{"name": "cam"}]},
        {"name": "user", "active": false, "components": [{"type": "Recorder", "label": "u", "other": "rig/cam", "enabled": false}]}]})js"_json);
    json dump = engine::dumpScene(e);
    EXPECT_EQ(dump["name"], "T");
    ASSERT_EQ(dump["objects"].size(), 3u);
    EXPECT_EQ(dump["objects"][1]["path"], "rig/cam");
    // cam has no position in the file; the dump gives its world position, which comes from rig's
    // height of 1.
    EXPECT_EQ(dump["objects"][1]["position"], json::parse("[0.0, 1.0, 0.0]"));
    const json& user = dump["objects"][2];
    EXPECT_EQ(user["active"], false);
    // The Recorder is second because component 0 is the Transform, which the object has though the
    // file does not list it.
    EXPECT_EQ(user["components"][1]["type"], "Recorder");
    EXPECT_EQ(user["components"][1]["enabled"], false);
    EXPECT_EQ(user["components"][1]["fields"]["other"], "rig/cam");
    // A scene file may not set updates, but the dump still shows it; it is 0 as no frame has run.
    EXPECT_EQ(user["components"][1]["fields"]["updates"], 0);
    EXPECT_EQ(user["components"][0]["type"], "Transform");
}

}  // namespace
