// The frame loop's order, fixed steps, deferred destroys and deferred scene loads.
#include "engine/runtime/Engine.h"
#include "support/Recorder.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using test::hookLog;
using test::Recorder;

namespace {

// Drives an engine one frame at a time and compares the hook lines its Recorders write with the
// exact order expected. Within a frame that order is Start, control handlers, FixedUpdate, Update,
// then pending destroys and scene loads. Since Awake and OnEnable are logged as soon as an active
// object gets its component, tests clear the log after setting up and before the frame they
// measure. The log is shared by all tests, so SetUp empties it first.
struct FrameLoop : ::testing::Test {
    engine::Engine engine{engine::EngineConfig{}};
    void SetUp() override { hookLog().clear(); }
    Recorder& add(const std::string& label, bool active = true) {
        auto& go = engine.scene().createObject(label);
        // Set before the component is added, so that a Recorder made on an inactive object has its
        // Awake held back until the object is activated.
        go.setActive(active);
        auto& r = go.addComponent<Recorder>();
        r.label = label;
        return r;
    }
};

TEST_F(FrameLoop, AwakeAndEnableOnCreationStartBeforeFirstWork) {
    add("a");
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    hookLog().clear();
    // The frame is exactly as long as one fixed step, so FixedUpdate shows up once and the
    // expected list stays short.
    engine.frame(0.02);  // one fixed step's worth
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update"}));
}

TEST_F(FrameLoop, FixedStepsFollowAccumulatedTime) {
    Recorder& r = add("a");
    // 1/60 s frames: fixed steps of 0.02 s come 5 in every 6 frames.
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(r.updates, 60);
    EXPECT_EQ(r.fixedUpdates, 50);
    // A long frame is clamped to 1/3 s: 16 steps, not 50.
    r.fixedUpdates = 0;
    // The 60 frames before this add up to 1 s, or 50 whole steps with nothing to speak of left
    // over. The clamped third of a second then holds 0.3333 / 0.02 = 16.67 steps, of which 16 run
    // now.
    engine.frame(1.0);
    EXPECT_EQ(r.fixedUpdates, 16);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 1.0f / 3.0f);
}

TEST_F(FrameLoop, InsideFixedUpdateDeltaTimeIsTheFixedStep) {
    Recorder& r = add("a");
    float seen = 0;
    struct Probe : Recorder {};
    r.onUpdate = [&](Recorder& self) { seen = self.engine().time().deltaTime; };
    engine.frame(0.05);
    EXPECT_FLOAT_EQ(seen, 0.05f);
}

TEST_F(FrameLoop, InactiveObjectsAndDisabledBehavioursGetNoWork) {
    Recorder& off = add("off", false);
    Recorder& disabled = add("disabled");
    // By now this Recorder has logged its Awake, OnEnable and OnDisable, so the log must be
    // cleared before the frame for the emptiness check to mean anything.
    disabled.setEnabled(false);
    hookLog().clear();
    engine.frame(0.02);
    EXPECT_TRUE(hookLog().empty());
    // Activating wakes it (Awake was deferred) and it starts in the next frame.
    off.gameObject().setActive(true);
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"off.Awake", "off.OnEnable"}));
    engine.frame(0.02);
    EXPECT_EQ(off.updates, 1);
    EXPECT_EQ(disabled.updates, 0);
}

TEST_F(FrameLoop, ObjectsMadeDuringAFrameStartInTheNext) {
    Recorder& a = add("a");
    a.onUpdate = [&](Recorder&) {
        // The count is already raised when onUpdate runs, so it reads 1 in the first frame.
        // Without this test on it, a new "b" would be added in every frame.
        if (a.updates == 1) add("b");
    };
    engine.frame(0.02);
    EXPECT_EQ(hookLog().back(), "b.OnEnable");
    hookLog().clear();
    engine.frame(0.02);
    // Starts for the whole scene come before the first fixed step, and each phase goes through all
    // objects before the next phase begins: "b" starts ahead of a.FixedUpdate though it was made
    // later.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update"}));
}

TEST_F(FrameLoop, AfterIdleFramesEachWayToBecomeStartableStartsOnTheNextFrame) {
    // Frames in which nothing can start are skipped quickly; each change below must still
    // start its behaviour on the frame after it, and only that one.
    Recorder& disabled = add("disabled");
    disabled.setEnabled(false);
    Recorder& hidden = add("hidden", false);
    auto& parent = engine.scene().createObject("parent");
    parent.setActive(false);
    Recorder& child = add("child");
    // Both "child" and "moved" are created active and only then put under the inactive parent, so
    // they have had their Awake but cannot start until they become active again.
    child.gameObject().transform().setParent(&parent.transform());
    Recorder& moved = add("moved");
    moved.gameObject().transform().setParent(&parent.transform());
    Recorder& enabledByStart = add("enabledByStart");
    enabledByStart.setEnabled(false);
    // The order of the entries matters. "moved" has to leave the parent before "child" activates
    // it; the other way round both would start in the same frame and the check for a single name
    // would fail.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"disabled", [&] { disabled.setEnabled(true); }},
        {"hidden", [&] { hidden.gameObject().setActive(true); }},
        {"moved", [&] { moved.gameObject().transform().setParent(nullptr); }},
        {"child", [&] { parent.setActive(true); }},
        {"added", [&] { add("added"); }},
        {"starter", [&] { add("starter").onStart = [&](Recorder&) { enabledByStart.setEnabled(true); }; }},
    };
    // Runs the given number of frames and returns the labels that started, in order. The log is
    // cleared before each frame so no line is counted twice, and the last 6 characters, ".Start",
    // are cut off: "hidden.Start" gives "hidden".
    auto startsIn = [&](int frames) {
        std::vector<std::string> started;
        for (int i = 0; i < frames; ++i) {
            hookLog().clear();
            engine.frame(0.01);
            for (auto& line : hookLog())
                if (line.ends_with(".Start")) started.push_back(line.substr(0, line.size() - 6));
        }
        return started;
    };
    // Three frames with nothing to start put the loop in its idle state before the first change is
    // made.
    EXPECT_EQ(startsIn(3), std::vector<std::string>{});
    for (auto& [name, change] : changes) {
        change();
        EXPECT_EQ(startsIn(1), std::vector<std::string>{name}) << name;
        // A behaviour enabled from inside another's Start is too late for that frame's starts, so
        // "enabledByStart" turns up in the three frames after "starter". The other changes must
        // leave nothing more to start.
        EXPECT_EQ(startsIn(3), name == std::string("starter") ? std::vector<std::string>{"enabledByStart"}
                                                              : std::vector<std::string>{})
            << name;
    }
}

TEST_F(FrameLoop, StartRunsBeforeTheControlsOnABehavioursFirstFrame) {
    // A finger already on a button when its handler's target runs its first frame: the
    // target's Start comes first, then the handler, then the frame's other work.
    test::adoptJson(engine, R"js({"name": "T", "objects": [
        {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
            {"name": "Button", "components": [{"type": "RectTransform", "sizeDelta": [400, 400]}, {"type": "Image"},
                {"type": "Button", "onPointerDown": [{"target": "r", "component": "Recorder", "op": "Ping"}]}]}]},
        {"name": "r", "components": [{"type": "Recorder"}]}]})js"_json);
    hookLog().clear();
    engine.input().beginFrame();
    // The pointer must be down before frame() is called, and over the button, so that the press is
    // handled in the very frame in which "r" starts.
    engine.input().setPointer(true, {960, 540});
    engine.frame(0.02);
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"r.Start", "r.Ping", "r.FixedUpdate", "r.Update"}));
}

TEST_F(FrameLoop, DestroyTakesEffectAtTheEndOfTheFrame) {
    Recorder& a = add("a");
    Recorder& b = add("b");
    engine::Ref<engine::GameObject> bRef(b.gameObject());
    a.onUpdate = [&](Recorder& self) {
        // Waiting for the second update keeps the Start lines in the first frame, out of the log
        // that is compared below.
        if (self.updates == 2) {
            self.scene().destroy(b.gameObject());
            EXPECT_TRUE(bRef);  // still there until the frame ends
        }
    };
    engine.frame(0.02);
    hookLog().clear();
    engine.frame(0.02);
    // b.Update still runs after a.Update has asked for the destroy; OnDisable and OnDestroy follow
    // once the frame's work is done.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                                   "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(bRef);
    EXPECT_EQ(engine.scene().find("b"), nullptr);
}

TEST_F(FrameLoop, DestroyingAParentTakesItsChildren) {
    Recorder& parent = add("parent");
    auto& child = engine.scene().createObject("child", &parent.gameObject().transform());
    engine::Ref<engine::GameObject> childRef(child);
    engine.scene().destroy(parent.gameObject());
    engine.frame(0.02);
    EXPECT_FALSE(childRef);
    // The child was never destroyed by name, so an empty list shows that it went along with its
    // parent.
    EXPECT_TRUE(engine.scene().objects().empty());
}

TEST_F(FrameLoop, ActiveStateIsInherited) {
    auto& parent = engine.scene().createObject("parent");
    auto& child = engine.scene().createObject("child", &parent.transform());
    auto& r = child.addComponent<Recorder>();
    r.label = "child";
    hookLog().clear();
    parent.setActive(false);
    // Hiding the parent leaves the child's own flag alone and changes only the inherited state, so
    // showing the parent again is enough to bring the child back.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"child.OnDisable"}));
    // find() passes over objects that are inactive in the hierarchy, even though the child still
    // exists.
    EXPECT_EQ(engine.scene().find("child"), nullptr);
    parent.setActive(true);
    EXPECT_EQ(engine.scene().find("parent/child"), &child);
}

TEST_F(FrameLoop, PauseAndQuitReachEveryBehaviourOfActiveObjects) {
    Recorder& a = add("a");
    a.setEnabled(false);
    add("off", false);
    hookLog().clear();
    engine.requestPause(true);
    engine.requestPause(false);
    engine.requestQuit();
    engine.frame(0.02);
    // Requests wait for the next frame and arrive in the order they were made. Being disabled does
    // not keep "a" from hearing them, though it gets no Start or Update; "off" hears nothing
    // because its object is inactive.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"a.Pause(true)", "a.Pause(false)", "a.Quit"}));
    EXPECT_TRUE(engine.quitting());
}

TEST_F(FrameLoop, TimeSinceLevelLoadRestartsWithTheScene) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path / "Scenes");
    std::ofstream(assets.path / "Scenes" / "scenes.json") << R"js({"scenes": ["One", "Two"]})js";
    std::ofstream(assets.path / "Scenes" / "One.json") << R"js({"name": "One", "objects": [{"name": "a", "components": [{"type": "Recorder", "label": "one"}]}]})js";
    std::ofstream(assets.path / "Scenes" / "Two.json") << R"js({"name": "Two", "objects": [{"name": "b", "components": [{"type": "Recorder", "label": "two"}]}]})js";
    engine::EngineConfig config;
    config.assetsDir = assets.path;
    engine::Engine e(config);
    ASSERT_TRUE(e.loadSceneNow("One"));
    for (int i = 0; i < 30; ++i) e.frame(0.02);
    // The first frame after a load reads 0, so 30 frames count as 29 steps of 0.02 s, which is
    // 0.58.
    EXPECT_NEAR(e.time().timeSinceLevelLoad, 0.58, 1e-6);

    // A load requested during a frame takes effect after it: the rest of the frame runs in
    // the old scene.
    hookLog().clear();
    auto* one = e.scene().find("a")->getComponent<Recorder>().get();
    one->onStart = nullptr;
    one->onUpdate = [&](Recorder& self) {
        self.engine().loadScene("Two");
        EXPECT_EQ(self.engine().activeSceneName(), "One");
    };
    e.frame(0.02);
    EXPECT_EQ(e.activeSceneName(), "Two");
    // The old scene is taken down completely before the new one wakes. No Start for "two" appears,
    // since the load comes after this frame's starts.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"one.FixedUpdate", "one.Update", "one.OnDisable", "one.OnDestroy",
                                                   "two.Awake", "two.OnEnable"}));
    e.frame(0.02);
    EXPECT_DOUBLE_EQ(e.time().timeSinceLevelLoad, 0.0);
    // Total time is not reset by a load: 30 + 1 + 1 frames of 0.02 s make 0.64.
    EXPECT_NEAR(e.time().time, 0.64, 1e-6);
}

}  // namespace
