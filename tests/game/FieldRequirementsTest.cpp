// The game's scripts declare what their first frame relies on; the loader holds scene files
// to it.
#include "engine/runtime/Engine.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// What a script's first frame relies on is declared beside its fields; a file that falls
// short is refused instead of failing in Start.
TEST(SceneFile, FieldRequirementsAreChecked) {
    // A fragment of the object list, not a whole document. It holds four top-level objects, rig,
    // rig2, b1 and b2. The camera rig/cam has a boxmove and a parent with a spin1, as GameManager
    // needs; rig2/cam2 has neither.
    const std::string rig = R"js({"name": "rig", "components": [{"type": "spin1", "target": "rig/cam", "centerPoint": "rig"}],
        "children": [{"name": "cam", "components": [{"type": "Camera"}, {"type": "boxmove"}]}]},
        {"name": "rig2", "children": [{"name": "cam2", "components": [{"type": "Camera"}]}]},
        {"name": "b1"}, {"name": "b2"})js";
    // The object under test comes after the four of the fragment, which is why the expected paths
    // start at objects[4].
    auto scene = [&](const std::string& components) {
        return json::parse(R"js({"name": "T", "objects": [)js" + rig + R"js(, {"name": "m", "components": [)js" + components + "]}]}");
    };
    // Six entries are the least StageManager accepts, so cases that use this can fail on btn
    // alone.
    const std::string stage = R"js("stage": [false, false, false, false, false, false])js";
    struct Case {
        const char* name;
        std::string components;
        // The full error texts in the order they are reported; an empty list means the scene must
        // load without errors.
        std::vector<std::string> errors;
    };
    // Each unmet need gives its own error: two short lists give two, and rig2/cam2 gives one for
    // the boxmove and one for the parent's spin1. A name that matches no object, such as b3, gives
    // only the lookup error and not a second one for the empty element.
    const Case cases[] = {
        {"all there", R"js({"type": "StageManager", "btn": ["b1", "b2"], )js" + stage + "}, " +
                          R"js({"type": "GameManager", "cameras": ["rig/cam", "rig/cam"]})js",
         {}},
        {"list missing", R"js({"type": "StageManager", )js" + stage + "}",
         {R"e(test.json: $.objects[4].components[0].btn: expected the field "btn" (StageManager needs it on its first frame), found none)e"}},
        {"list too short", R"js({"type": "StageManager", "btn": ["b1"], "stage": [false]})js",
         {R"e(test.json: $.objects[4].components[0].btn: expected an array of at least 2 (StageManager needs it on its first frame), found an array of 1)e",
          R"e(test.json: $.objects[4].components[0].stage: expected an array of at least 6 (StageManager needs it on its first frame), found an array of 1)e"}},
        {"null element", R"js({"type": "StageManager", "btn": ["b1", null], )js" + stage + "}",
         {R"e(test.json: $.objects[4].components[0].btn[1]: expected an object (StageManager needs it on its first frame), found null)e"}},
        {"bad element: one error, not two", R"js({"type": "StageManager", "btn": ["b1", "b3"], )js" + stage + "}",
         {R"e(test.json: $.objects[4].components[0].btn[1]: expected an object, found "b3 (no such object)")e"}},
        {"rig without its scripts", R"js({"type": "GameManager", "cameras": ["rig/cam", "rig2/cam2"]})js",
         {R"e(test.json: $.objects[4].components[0].cameras[1]: expected an object with a boxmove (GameManager needs it on its first frame), found "rig2/cam2 (it has no boxmove)")e",
          R"e(test.json: $.objects[4].components[0].cameras[1]: expected an object whose parent has a spin1 (GameManager needs it on its first frame), found "rig2/cam2 (its parent has no spin1)")e"}},
        {"reference missing", R"js({"type": "spin1", "target": "rig/cam"})js",
         {R"e(test.json: $.objects[4].components[0].centerPoint: expected the field "centerPoint" (spin1 needs it on its first frame), found none)e"}},
        {"reference null", R"js({"type": "spin1", "target": null, "centerPoint": "rig"})js",
         {R"e(test.json: $.objects[4].components[0].target: expected an object (spin1 needs it on its first frame), found null)e"}},
    };
    // One engine loads all the scenes in turn, so a refused scene must not affect the next case.
    engine::Engine e{engine::EngineConfig{}};
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (auto& err : test::loadErrors(e, scene(c.components))) texts.push_back(err.text());
        // Whole lists are compared, so an extra, missing or reordered error fails the case as well
        // as a changed wording.
        EXPECT_EQ(texts, c.errors) << c.name;
    }
}

}  // namespace
