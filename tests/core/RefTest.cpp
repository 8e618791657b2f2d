// Weak handles: never dangle, and a use of an empty one is one error line, not a crash.
#include "support/Recorder.h"

#include <gtest/gtest.h>

using test::Recorder;

namespace {

TEST(Ref, EmptiesWhenItsTargetIsDestroyed) {
    engine::Engine e{engine::EngineConfig{}};
    auto& go = e.scene().createObject("Main Camera");
    auto& r = go.addComponent<Recorder>();
    engine::Ref<engine::GameObject> object(go);
    engine::Ref<Recorder> component(r);
    engine::Ref<engine::Behaviour> base = component;
    EXPECT_EQ(base.get(), &r);
    e.scene().destroy(go);
    e.frame(0.02);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_FALSE(base);
    EXPECT_THROW(object->name(), engine::MissingReference);
}

TEST(Ref, MissingReferenceInAHookIsOneErrorLineAndTheGameGoesOn) {
    engine::Engine e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T", "objects": [
        {"name": "target"},
        {"name": "user", "components": [{"type": "Recorder", "label": "user", "other": "target"}]}]})js"_json);
    auto* user = e.scene().find("user")->getComponent<Recorder>().get();
    int after = 0;
    user->onUpdate = [&](Recorder& self) {
        self.other->setActive(true);  // throws once the target is gone
        ++after;
    };
    e.frame(0.02);
    EXPECT_EQ(after, 1);
    e.scene().destroy(*e.scene().find("target"));
    e.frame(0.02);  // target destroyed at the end of this frame
    e.frame(0.02);
    e.frame(0.02);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(user->updates, 4);
    auto errors = test::errorLines(e);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "MissingReference in Recorder.Update on \"user\": other (GameObject): \"target\" has been destroyed");
}

TEST(Ref, MissingComponentIsAnEmptyRef) {
    engine::Engine e{engine::EngineConfig{}};
    auto& go = e.scene().createObject("plain");
    auto recorder = go.getComponent<Recorder>();
    EXPECT_FALSE(recorder);
    try {
        recorder->Ping();
        FAIL();
    } catch (const engine::MissingReference& m) {
        EXPECT_STREQ(m.what(), "a Recorder is not set");
    }
}

}  // namespace
