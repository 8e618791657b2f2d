// Weak handles: never dangle, and a use of an empty one is one error line, not a crash.
#include "engine/core/TypeRegistry.h"
#include "support/FloorContext.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A behaviour that holds a reference and uses it where the test says.
class Holder : public engine::Behaviour {
    SPOTFAKE_TYPE(Holder)
public:
    int updates = 0;
    engine::Ref<engine::GameObject> other;
    std::function<void(Holder&)> onUpdate;
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate(*this);
    }
    void Ping() {}
};
void Holder::describe(engine::TypeBuilder<Holder>& type) { type.field("other", &Holder::other).op("Ping", &Holder::Ping); }
SPOTFAKE_REGISTER(Holder)

TEST(Ref, EmptiesWhenItsTargetIsDestroyed) {
    test::FloorContext e;
    auto& go = e.scene().createObject("Main Camera");
    auto& r = go.addComponent<Holder>();
    engine::Ref<engine::GameObject> object(go);
    engine::Ref<Holder> component(r);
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
    test::FloorContext e;
    auto& target = e.scene().createObject("target");
    auto* user = &e.scene().createObject("user").addComponent<Holder>();
    user->other = engine::Ref<engine::GameObject>(target);
    user->other.setLabel(engine::internLabel("other"));  // as a scene file's field names it
    int after = 0;
    user->onUpdate = [&](Holder& self) {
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
    auto errors = e.errorLines();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "MissingReference in Holder.Update on \"user\": other (GameObject): \"target\" has been destroyed");
}

TEST(Ref, MissingComponentIsAnEmptyRef) {
    test::FloorContext e;
    auto& go = e.scene().createObject("plain");
    auto holder = go.getComponent<Holder>();
    EXPECT_FALSE(holder);
    try {
        holder->Ping();
        FAIL();
    } catch (const engine::MissingReference& m) {
        EXPECT_STREQ(m.what(), "a Holder is not set");
    }
}

}  // namespace
