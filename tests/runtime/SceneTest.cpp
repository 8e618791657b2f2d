// Instantiation, look-ups and objects that survive scene loads.
#include "engine/runtime/Engine.h"
#include "support/Recorder.h"

#include <fstream>
#include <gtest/gtest.h>

using test::hookLog;
using test::Recorder;

namespace {

// Builds small scenes from JSON or by hand and checks what the scene returns after objects are
// copied, looked up, hidden, moved, destroyed or carried over a load. Hooks run inside instantiate
// and setActive, while destroys and loadScene wait for the end of a frame, so tests call frame()
// before they check those. Look-ups come in two kinds: find and componentsOfType see active
// objects only, findAny and allComponentsOfType see hidden ones too, and templates need
// findTemplate.
TEST(Scene, InstantiateCopiesTheTemplateAsItIsNow) {
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T",
        "templates": [{"name": "Effect", "scale": [5, 5, 5], "components": [{"type": "Recorder", "label": "fx"}],
                       "children": [{"name": "Glow"}]}],
        "objects": [{"name": "Main Camera", "position": [0, 0, -10]}]})js"_json);
    hookLog().clear();
    engine::GameObject* templ = e.scene().findTemplate("Effect");
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(e.scene().find("Effect"), nullptr);  // templates are not in the world
    EXPECT_TRUE(hookLog().empty());                // and never run

    engine::Transform& camera = e.scene().find("Main Camera")->transform();
    engine::GameObject& a = e.scene().instantiate(*templ, &camera, {1, 2, 3});
    // Changing the template between the two copies shows that a copy is taken when instantiate is
    // called: "a" keeps scale 5 and "b" gets 3.
    templ->transform().setLocalScale(glm::vec3(3));
    engine::GameObject& b = e.scene().instantiate(*templ, &camera, {0, 0, 0});
    EXPECT_EQ(a.name(), "Effect(Clone)");
    EXPECT_EQ(a.transform().parent(), &camera);
    // The position passed to instantiate is in world space even with a parent. Taken as local to
    // the camera at z = -10, it would have come out as (1, 2, -7).
    EXPECT_EQ(a.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a.transform().localScale(), glm::vec3(5));  // the scale when it was made
    EXPECT_EQ(b.transform().localScale(), glm::vec3(3));
    EXPECT_EQ(a.transform().childCount(), 1);
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"fx.Awake", "fx.OnEnable", "fx.Awake", "fx.OnEnable"}));
    e.frame(0.02);
    EXPECT_EQ(a.getComponent<Recorder>()->updates, 1);
}

TEST(Scene, ACopysReferencesIntoItsTemplatePointIntoTheCopy) {
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T",
        "templates": [{"name": "Effect", "components": [{"type": "Recorder", "other": {"template": "Effect/Glow"}}],
                       "children": [{"name": "Glow", "components": [{"type": "Recorder", "other": "Main Camera"}]}]}],
        "objects": [{"name": "Main Camera"}]})js"_json);
    engine::GameObject* templ = e.scene().findTemplate("Effect");
    ASSERT_NE(templ, nullptr);
    engine::GameObject& copy = e.scene().instantiate(*templ);
    engine::GameObject& glow = copy.transform().child(0)->gameObject();
    // The template's reference to its own child is turned into a reference to the copy's child.
    // Left as it was, every copy would act on the template's Glow.
    EXPECT_EQ(copy.getComponent<Recorder>()->other.get(), &glow);
    EXPECT_EQ(glow.getComponent<Recorder>()->other.get(), e.scene().find("Main Camera"));  // outside: kept
    // Making a copy must not redirect the template's own reference, or the next copy would start
    // from a wrong one.
    EXPECT_EQ(templ->getComponent<Recorder>()->other.get(), &templ->transform().child(0)->gameObject());
}

TEST(Scene, FindByNamePathAndTag) {
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T", "objects": [
        {"name": "Camerabox(Fake)left", "children": [{"name": "Main Camera", "tag": "MainCamera"}]},
        {"name": "Camerabox(True)right", "children": [{"name": "Main Camera(True)"}]},
        {"name": "hidden", "active": false}]})js"_json);
    // The slash separates parent from child, while the brackets in the name are matched as plain
    // text.
    EXPECT_EQ(e.scene().find("Camerabox(Fake)left/Main Camera")->name(), "Main Camera");
    // A name without a slash also finds an object that is not at the root.
    EXPECT_EQ(e.scene().find("Main Camera(True)")->transform().parent()->gameObject().name(), "Camerabox(True)right");
    EXPECT_EQ(e.scene().find("hidden"), nullptr);
    EXPECT_NE(e.scene().findAny("hidden"), nullptr);
    EXPECT_EQ(e.scene().findWithTagFirst("MainCamera")->name(), "Main Camera");
}

TEST(Scene, MarkedObjectsSurviveLoadsAndEverythingElseGoes) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path / "Scenes");
    std::ofstream(assets.path / "Scenes" / "scenes.json") << R"js({"scenes": ["One"]})js";
    std::ofstream(assets.path / "Scenes" / "One.json")
        << R"js({"name": "One", "objects": [{"name": "keep", "components": [{"type": "Recorder", "label": "keep"}]},
                                         {"name": "drop", "components": [{"type": "Recorder", "label": "drop"}]}]})js";
    engine::EngineConfig config;
    config.assetsDir = assets.path;
    engine::Engine e(config);
    ASSERT_TRUE(e.loadSceneNow("One"));
    auto* keep = e.scene().find("keep");
    e.scene().dontDestroyOnLoad(*keep);
    auto* drop = e.scene().find("drop")->getComponent<Recorder>().get();
    // The 1 s delay is far longer than the single 0.02 s frame below, so an empty queue afterwards
    // can only come from the unload and not from the call having run.
    drop->Invoke("Ping", 1.0f);
    hookLog().clear();
    // The load only takes effect at the end of the next frame. It is the same scene again, so the
    // survivor meets a fresh object of the same name.
    e.loadScene("One");
    e.frame(0.02);
    // With two objects called "keep" in the scene, find must still return the one that survived.
    EXPECT_EQ(e.scene().find("keep"), keep);
    EXPECT_EQ(e.scene().objects().size(), 3u);  // the survivor, and the reloaded pair
    EXPECT_EQ(e.pendingDelayedCalls(), 0u);     // the unloaded scene's calls are gone
    // Only the old "drop" is destroyed, and once. The zero for "keep" below covers both objects
    // with that label, the survivor and the reloaded one.
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "drop.OnDestroy"), 1);
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "keep.OnDestroy"), 0);
}

TEST(Scene, ABadSceneFileLeavesTheRunningSceneAlone) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path / "Scenes");
    std::ofstream(assets.path / "Scenes" / "scenes.json") << R"js({"scenes": ["Good", "Bad"]})js";
    std::ofstream(assets.path / "Scenes" / "Good.json") << R"js({"name": "Good", "objects": [{"name": "a"}]})js";
    // The valid object "b" stands before the one with the unknown component type, so a loader that
    // added objects as it read them would leave "b" behind.
    std::ofstream(assets.path / "Scenes" / "Bad.json")
        << R"js({"name": "Bad", "objects": [{"name": "b"}, {"name": "c", "components": [{"type": "Nope"}]}]})js";
    engine::EngineConfig config;
    config.assetsDir = assets.path;
    engine::Engine e(config);
    ASSERT_TRUE(e.loadSceneNow("Good"));
    EXPECT_FALSE(e.loadSceneNow("Bad"));
    EXPECT_EQ(e.activeSceneName(), "Good");
    EXPECT_NE(e.scene().find("a"), nullptr);
    // findAny is used because it sees inactive objects as well, so a hidden leftover would be
    // caught too.
    EXPECT_EQ(e.scene().findAny("b"), nullptr);
    EXPECT_FALSE(e.loadSceneNow("Missing"));
}

}  // namespace

namespace {

// Keeps the order of the list, so comparing the labels checks scene order as well as which
// components are there.
std::vector<std::string> labelsOf(const std::vector<Recorder*>& list) {
    std::vector<std::string> out;
    for (Recorder* r : list) out.push_back(r->label);
    return out;
}

// The lists by type are kept between frames: every change to the set of components or to
// active states must show in the next query, and the order stays scene order.
TEST(Scene, ComponentsOfTypeFollowAddsDestroysAndActiveStatesInSceneOrder) {
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T",
        "templates": [{"name": "Effect", "components": [{"type": "Recorder", "label": "fx"}]}],
        "objects": [{"name": "a", "components": [{"type": "Recorder", "label": "a"}]},
                    {"name": "b", "components": [{"type": "Recorder", "label": "b"}],
                     "children": [{"name": "b1", "components": [{"type": "Recorder", "label": "b1"}]}]},
                    {"name": "c"}]})js"_json);
    engine::Scene& s = e.scene();
    using List = std::vector<std::string>;
    EXPECT_EQ(labelsOf(s.componentsOfType<Recorder>()), (List{"a", "b", "b1"}));  // no template

    s.find("c")->addComponent<Recorder>().label = "c";  // added to an object already there
    EXPECT_EQ(labelsOf(s.componentsOfType<Recorder>()), (List{"a", "b", "b1", "c"}));

    s.find("b")->setActive(false);  // children go with their parent
    EXPECT_EQ(labelsOf(s.componentsOfType<Recorder>()), (List{"a", "c"}));
    // Hidden objects count here: a, b, b1 and c make 4, where the query for active ones gave 2.
    EXPECT_EQ(s.allComponentsOfType<Recorder>().size(), 4u);
    // find would not return "b" while it is inactive, so it has to be fetched with findAny.
    s.findAny("b")->setActive(true);

    engine::GameObject& copy = s.instantiate(*s.findTemplate("Effect"));
    EXPECT_EQ(labelsOf(s.componentsOfType<Recorder>()), (List{"a", "b", "b1", "c", "fx"}));

    s.destroy(*s.find("a"));  // deferred: gone from the query now, from the list at the end of the frame
    s.destroy(*s.find("c")->getComponent<Recorder>());
    // Destroying the object "a" hides its component from the query at once. For "c" only the
    // component is destroyed, on an object that stays active, and it is still listed until the
    // frame ends.
    EXPECT_EQ(labelsOf(s.componentsOfType<Recorder>()), (List{"b", "b1", "c", "fx"}));
    e.frame(0.02);
    EXPECT_EQ(labelsOf(s.componentsOfType<Recorder>()), (List{"b", "b1", "fx"}));
    EXPECT_EQ(s.allComponentsOfType<Recorder>().size(), 3u);
    s.destroy(copy);
    e.frame(0.02);
    EXPECT_EQ(labelsOf(s.componentsOfType<Recorder>()), (List{"b", "b1"}));
}

}  // namespace

TEST(Scene, ActiveInHierarchyFollowsEveryShowHideAndMoveOnceRead) {
    // Each step reads every object first, so an answer kept from before the change would show.
    engine::Engine e{engine::EngineConfig{}};
    engine::Scene& s = e.scene();
    engine::GameObject& root = s.createObject("Root");
    engine::GameObject& mid = s.createObject("Mid", &root.transform());
    engine::GameObject& leaf = s.createObject("Leaf", &mid.transform());
    engine::GameObject& away = s.createObject("Away");
    // Reads all four objects in the order root, mid, leaf, away. Calling it after each step also
    // refreshes any answer the objects keep, ready for the next change to make stale.
    auto states = [&] {
        return std::vector<bool>{root.activeInHierarchy(), mid.activeInHierarchy(), leaf.activeInHierarchy(),
                                 away.activeInHierarchy()};
    };
    using V = std::vector<bool>;
    EXPECT_EQ(states(), (V{true, true, true, true}));
    root.setActive(false);
    EXPECT_EQ(states(), (V{false, false, false, true}));
    // Moving the leaf from a hidden parent to a visible one makes it active without any setActive
    // call on it.
    leaf.transform().setParent(&away.transform());
    EXPECT_EQ(states(), (V{false, false, true, true}));
    away.setActive(false);
    EXPECT_EQ(states(), (V{false, false, false, false}));
    root.setActive(true);
    // Back under the shown root the leaf is active again, while "away" stays hidden by its own
    // flag.
    leaf.transform().setParent(&mid.transform());
    EXPECT_EQ(states(), (V{true, true, true, false}));
    mid.setActive(false);
    engine::GameObject& copy = s.instantiate(root);  // copies the hidden middle as it is
    ASSERT_EQ(copy.transform().childCount(), 1);
    EXPECT_FALSE(copy.transform().child(0)->gameObject().activeInHierarchy());
    copy.transform().child(0)->gameObject().setActive(true);
    // The copied leaf kept its own flag on, so showing the copied middle is enough to make it
    // active.
    EXPECT_TRUE(copy.transform().child(0)->child(0)->gameObject().activeInHierarchy());
    // The original middle is still hidden: what is done to the copy does not reach the object it
    // was made from.
    EXPECT_EQ(states(), (V{true, false, false, false}));
}
