/*
 * Describes the test behaviours to the engine's type registry, so that scene JSON can name them
 * and set their fields, and loads such scenes for tests. Hook calls gather in one shared list,
 * while errors are read back from the context's log.
 */
#include "support/Recorder.h"

#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

namespace test {

std::vector<std::string>& hookLog() {
    // One list serves the whole process and nothing here empties it, so entries carry over between
    // tests unless a test clears it.
    static std::vector<std::string> log;
    return log;
}

void Recorder::describe(engine::TypeBuilder<Recorder>& type) {
    type.field("label", &Recorder::label)
        .field("other", &Recorder::other)
        .state("updates", &Recorder::updates)
        .op("Ping", &Recorder::Ping)
        .op("TouchOther", &Recorder::TouchOther)
        .op("UseOtherInUpdate", &Recorder::UseOtherInUpdate);
}
SPOTFAKE_REGISTER(Recorder)

void Idle::describe(engine::TypeBuilder<Idle>& type) { type.field("value", &Idle::value); }
SPOTFAKE_REGISTER(Idle)

void Dice::Roll() {
    char text[64];
    std::snprintf(text, sizeof text, "roll %.6f", engine().random().range(0, 1));
    engine().log().debug(text);
    // Schedules itself again, so a single call from Start() keeps the rolls coming.
    Invoke("Roll", every);
}
void Dice::Start() {
    if (!readKey.empty()) engine().log().debug(readKey + "=" + std::to_string(engine().subsystem<engine::Prefs>().getInt(readKey, 0)));
    Invoke("Roll", every);
}
void Dice::describe(engine::TypeBuilder<Dice>& type) {
    type.field("every", &Dice::every).field("readKey", &Dice::readKey).op("Roll", &Dice::Roll);
}
SPOTFAKE_REGISTER(Dice)

void adoptJson(engine::Context& engine, const nlohmann::json& doc) {
    // Loading goes into a separate scene first, so a document with errors fails the test and
    // leaves the running scene as it was.
    engine::Scene staging(&engine);
    auto errors = engine::loadSceneJson(doc, "test.json", staging, engine);
    for (auto& e : errors) ADD_FAILURE() << e.text();
    if (!errors.empty()) return;
    engine.scene().setName(staging.name());
    engine.scene().adopt(staging);
}

std::vector<engine::LoadError> loadErrors(engine::Context& engine, const nlohmann::json& doc) {
    engine::Scene staging(&engine);
    return engine::loadSceneJson(doc, "test.json", staging, engine);
}

std::vector<std::string> errorLines(engine::Context& engine) {
    std::vector<std::string> out;
    for (auto& l : engine.log().history())
        if (l.kind == engine::LogKind::Error) out.push_back(l.text);
    return out;
}

}  // namespace test
