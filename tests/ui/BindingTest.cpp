// Bindings of controls to script operations, and the controls' scene-file fields: load
// checks, the dump's form, and what a call does when its target is gone or fails.
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneLoader.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace uitest;
using nlohmann::json;

namespace {

// Builds small scene documents as JSON, loads them into a staging scene and checks the error lines
// for bad fields, the values controls hold after a good load, and the fields a dump writes back.
// loadErrors adopts the staged scene into the running one only when the load gave no errors, so a
// test can look up its objects in e.scene() straight afterwards. The last test sets its bindings
// in code instead, to reach targets that are destroyed, lack the component or were never set.
json sceneWith(const json& buttonFields, const json& extraObjects = json::array()) {
    json button = {{"type", "Button"}};
    // The fields go beside "type" in the component's own object, the way a scene file writes them.
    for (auto& [k, v] : buttonFields.items()) button[k] = v;
    json objects = {
        {{"name", "Probe"}, {"components", {{{"type", "UiProbe"}}}}},
        {{"name", "Plain"}},
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}, {{"type", "RectTransform"}}}},
         {"children", {{{"name", "Btn"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, button}}}}}},
    };
    // Appended last, so the Canvas stays objects[2] and the error paths that count on it still
    // hold.
    for (auto& o : extraObjects) objects.push_back(o);
    return {{"name", "UiTest"}, {"objects", objects}};
}

// The staging scene is a local, so whatever a failed load left in it is gone on return.
std::vector<std::string> loadErrors(uitest::UiRun& e, const json& doc) {
    Scene staging(&e);
    std::vector<std::string> out;
    auto errors = loadSceneJson(doc, "test.json", staging, e);
    for (auto& err : errors) out.push_back(err.text());
    // Adoption has to happen before the return, which destroys staging.
    if (errors.empty()) e.scene().adopt(staging);
    return out;
}

// Serves both ways: as input for the loader and as the form that dumped bindings are compared
// with.
json binding(const char* target, const char* component, const char* op) {
    return {{"target", target}, {"component", component}, {"op", op}};
}

}  // namespace

// The whole error list is compared, so each bad binding must give exactly one line: a missing op,
// for example, must not bring further complaints about the target or component.
TEST(UiBinding, LoadChecksTargetComponentAndOperation) {
    struct Case {
        const char* what;
        json onClick;
        std::string expected;  // the one error line
    };
    // Follows from sceneWith: the Canvas is the third object, Btn is its first child, and the
    // button comes after RectTransform and Image, at components[2]. onClick[0] is the single
    // binding of each case.
    const std::string at = "test.json: $.objects[2].children[0].components[2].onClick[0]";
    const Case cases[] = {
        {"unknown operation", json::array({binding("Probe", "UiProbe", "Explode")}),
         at + ".op: expected an operation of UiProbe, found \"Explode (UiProbe has Click, Down, Up, Fail)\""},
        {"target lacks the component", json::array({binding("Plain", "UiProbe", "Click")}),
         at + ".component: expected an object with a UiProbe, found \"Plain (it has Transform)\""},
        {"no such target", json::array({binding("Nobody", "UiProbe", "Click")}),
         at + ".target: expected an object with a UiProbe, found \"Nobody (no such object)\""},
        {"unknown component type", json::array({binding("Probe", "NoSuchType", "Click")}),
         at + ".component: expected a known component type, found \"NoSuchType\""},
        {"missing op", json::array({{{"target", "Probe"}, {"component", "UiProbe"}}}),
         at + ".op: expected an operation name, found null"},
        {"stray key", json::array({{{"target", "Probe"}, {"component", "UiProbe"}, {"op", "Click"}, {"args", 1}}}),
         at + ".args: expected one of target, component, op; found \"args\""},
        {"not an object", json::array({"Probe.Click"}),
         at + ": expected a binding {\"target\": PATH, \"component\": TYPE, \"op\": NAME}, found \"Probe.Click\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new run for each case, so nothing loaded or logged by one can reach the next.
        uitest::UiRun e(screen(1920, 1080));
        auto errors = loadErrors(e, sceneWith({{"onClick", c.onClick}}));
        EXPECT_EQ(errors, std::vector<std::string>{c.expected});
        EXPECT_EQ(e.scene().find("Btn"), nullptr);  // nothing of a bad file is built
    }
}

TEST(UiBinding, LoadedBindingsRunAndDumpAsWritten) {
    uitest::UiRun e(screen(1920, 1080));
    // The target is written after the button: bindings resolve once every object exists.
    json late = {{"name", "Late"}, {"components", {{{"type", "UiProbe"}}}}};
    // Two click bindings with different targets show that the whole list runs, not just its first
    // entry.
    auto errors = loadErrors(e, sceneWith({{"onClick", {binding("Probe", "UiProbe", "Click"), binding("Late", "UiProbe", "Click")}},
                                           {"onPointerDown", {binding("Probe", "UiProbe", "Down")}},
                                           {"interactable", true}},
                                          json::array({late})));
    ASSERT_TRUE(errors.empty()) << errors[0];
    e.frame(kFrame);
    // controlCenter gives an optional that is empty for an inactive control or an ambiguous name,
    // so this needs Btn to be active and the only one of its name.
    tap(e, *e.ui().controlCenter("Btn"));
    // One tap gives both entries: the press runs the onPointerDown binding, and the release over
    // the button runs onClick.
    EXPECT_EQ(e.scene().find("Probe")->getComponent<UiProbe>()->journal, (std::vector<std::string>{"Down", "Click"}));
    EXPECT_EQ(e.scene().find("Late")->getComponent<UiProbe>()->clicks, 1);

    json dumped = dumpObject(*e.scene().find("Canvas/Btn"));
    // The dump lists one more component in front of those in the file, so the button,
    // components[2] there, is at index 3 here.
    json fields = dumped["components"][3]["fields"];
    EXPECT_EQ(fields["onClick"], json::array({binding("Probe", "UiProbe", "Click"), binding("Late", "UiProbe", "Click")}));
    EXPECT_EQ(fields["onPointerDown"], json::array({binding("Probe", "UiProbe", "Down")}));
    // The file had no onPointerUp, yet the dump writes it, as an empty array.
    EXPECT_EQ(fields["onPointerUp"], json::array());
    EXPECT_EQ(fields["interactable"], true);
}

// Checks the loaded values twice, first through the components and then through the dump, and ends
// with one spoiled field in an otherwise good document.
TEST(UiBinding, ControlFieldsLoadAndDump) {
    uitest::UiRun e(screen(1920, 1080));
    // This Canvas lists no RectTransform, unlike the one from sceneWith, and must still load
    // without an error.
    json objects = json::array({
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}, {"sortOrder", 3}, {"referenceResolution", {1280, 720}}}}},
         {"children",
          {{{"name", "Label"},
            {"components",
             {{{"type", "RectTransform"}, {"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 80}}},
              {{"type", "Text"}, {"text", "5/5"}, {"alignment", "right"}, {"fontSize", 30}}}}},
           {{"name", "Volume"},
            {"components",
             {{{"type", "RectTransform"}},
              {{"type", "Slider"}, {"minValue", 0}, {"maxValue", 1}, {"value", 0.3}, {"wholeNumbers", false}}}}}}}},
    });
    ASSERT_TRUE(loadErrors(e, {{"name", "UiTest"}, {"objects", objects}}).empty());
    auto* slider = e.scene().find("Volume")->getComponent<Slider>().get();
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(e.scene().find("Canvas")->getComponent<Canvas>()->sortOrder, 3);
    // The reference resolution sets the scale: 1080 / 720.
    EXPECT_FLOAT_EQ(e.scene().find("Canvas")->getComponent<Canvas>()->scaleFactor(), 1.5f);

    // The same shift by one as for the button: the file's RectTransform is at 1 and its Text at 2.
    json label = dumpObject(*e.scene().find("Label"))["components"];
    EXPECT_EQ(label[1]["type"], "RectTransform");
    // The file gave whole numbers and the expected value has fractions; nlohmann's == compares
    // numbers by value, so 80 equals 80.0.
    EXPECT_EQ(label[1]["fields"]["sizeDelta"], json({0.0, 80.0}));
    EXPECT_EQ(label[2]["fields"]["text"], "5/5");
    EXPECT_EQ(label[2]["fields"]["alignment"], "right");
    // Not set in the file: a Text lets the pointer through by default, and the dump writes that
    // default out.
    EXPECT_EQ(label[2]["fields"]["raycastTarget"], false);
    for (const char* key : {"color", "fontSize"}) EXPECT_TRUE(label[2]["fields"].contains(key)) << key;
    json volume = dumpObject(*e.scene().find("Volume"))["components"][2]["fields"];
    for (const char* key : {"interactable", "minValue", "maxValue", "wholeNumbers", "fillColor", "trackColor"})
        EXPECT_TRUE(volume.contains(key)) << key;
    // Read back as a float because the slider holds one: 0.3f widened to a double is about
    // 0.30000001, so an exact comparison with 0.3 could fail.
    EXPECT_FLOAT_EQ(volume["value"].get<float>(), 0.3f);

    // A copy of the document that has just loaded well, with one value changed, so the single
    // error can only come from that value.
    json bad = objects;
    bad[0]["children"][0]["components"][1]["alignment"] = "justify";
    // A second run, as the first already holds a Canvas and its children from the good load.
    uitest::UiRun e2(screen(1920, 1080));
    EXPECT_EQ(loadErrors(e2, {{"name", "UiTest"}, {"objects", bad}}),
              std::vector<std::string>{"test.json: $.objects[0].children[0].components[1].alignment: expected \"left\", "
                                       "\"center\" or \"right\", found \"justify\""});
}

// The range must be known before the value is clamped. With maxValue 5, a value of 4 stays 4;
// clamped against the default maximum first, it would end up as 1. Likewise -3 with minValue -2
// must stop at -2, not at the default minimum.
TEST(UiBinding, SliderValueFromTheSceneFileGoesThroughTheRange) {
    struct Case {
        const char* what;
        json fields;
        float expected;
    };
    const Case cases[] = {
        {"clamped to the default range", {{"value", 2}}, 1.0f},
        {"within the file's own range", {{"value", 4}, {"maxValue", 5}}, 4.0f},
        {"below the file's minimum", {{"value", -3}, {"minValue", -2}}, -2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::UiRun e(screen(1920, 1080));
        json slider = {{"type", "Slider"}};
        for (auto& [k, v] : c.fields.items()) slider[k] = v;
        json objects = json::array({{{"name", "Canvas"},
                                     {"components", {{{"type", "Canvas"}}}},
                                     {"children", {{{"name", "Volume"}, {"components", {{{"type", "RectTransform"}}, slider}}}}}}});
        ASSERT_TRUE(loadErrors(e, {{"name", "UiTest"}, {"objects", objects}}).empty());
        EXPECT_FLOAT_EQ(e.scene().find("Volume")->getComponent<Slider>()->value(), c.expected);
    }
}

TEST(UiBinding, FailingOrMissingTargetsWriteOneErrorLineEach) {
    uitest::UiRun e(screen(1920, 1080));
    auto& canvas = makeCanvas(e);
    auto& probeObject = e.scene().createObject("Probe");
    auto& probe = probeObject.addComponent<UiProbe>();
    auto& doomed = e.scene().createObject("Doomed");
    doomed.addComponent<UiProbe>();
    auto& plain = e.scene().createObject("Plain");
    auto& button = makeButton(e, "Btn", canvas, {0, 0}, {100, 100});
    // Five bindings that fail, each in its own way, and then one that works. The error lines are
    // matched below in this same order, so a new binding shifts the indices after it.
    button.onClick = {bind(probeObject, "Fail"), bind(doomed, "Click"), bind(plain, "Click"),
                      Binding{{}, "UiProbe", "Click"}, bind(probeObject, "Nope"), bind(probeObject, "Click")};
    e.scene().destroy(doomed);
    // The destroy takes effect at the end of a frame, so this one makes sure Doomed is gone before
    // the tap.
    e.frame(kFrame);
    // Errors logged before the tap are counted, so the checks can start at index before instead of
    // assuming an empty log.
    int before = errorCount(e);

    // The centre of a 1920 by 1080 screen, where the button's {0, 0} position puts it.
    tap(e, {960, 540});
    std::vector<std::string> errors;
    for (auto& line : e.log().history())
        if (line.kind == LogKind::Error) errors.push_back(line.text);
    ASSERT_EQ(errors.size(), static_cast<std::size_t>(before + 5));
    // rfind with position 0 can match only at the very start, so this tests a prefix and leaves
    // the rest of the line free.
    EXPECT_EQ(errors[before].rfind("MissingReference in UiProbe.Fail on \"Probe\"", 0), 0u) << errors[before];
    // The message still names the object after it is gone, which sets this case apart from a
    // binding that never had a target.
    EXPECT_EQ(errors[before + 1], "cannot call UiProbe.Click: its target \"Doomed\" was destroyed");
    EXPECT_EQ(errors[before + 2], "cannot call UiProbe.Click: \"Plain\" has no UiProbe");
    EXPECT_EQ(errors[before + 3], "cannot call UiProbe.Click: the binding has no target");
    EXPECT_EQ(errors[before + 4], "cannot call UiProbe.Nope: UiProbe has no operation \"Nope\"");
    // The failures did not stop the later bindings.
    EXPECT_EQ(probe.journal, (std::vector<std::string>{"Fail", "Click"}));
}
