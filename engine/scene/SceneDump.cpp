/*
 * Writes live objects out as JSON: dumpScene walks the running scene's list, leaves out destroyed
 * objects and hands the rest to dumpObject, which has the type table of every component write its
 * fields.
 */
#include "engine/scene/SceneDump.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

nlohmann::json dumpObject(const GameObject& object) {
    nlohmann::json o;
    o["path"] = object.path();
    o["active"] = object.activeSelf();
    o["activeInHierarchy"] = object.activeInHierarchy();
    o["tag"] = object.tag();
    o["position"] = Codec<glm::vec3>::write(object.transform().position());
    auto components = nlohmann::json::array();
    for (auto& c : object.components()) {
        nlohmann::json cj;
        cj["type"] = c->typeName();
        cj["enabled"] = c->enabled();
        // Begun as an object because a default json is null: a type with no registered fields
        // dumps {}.
        nlohmann::json fields = nlohmann::json::object();
        // No test of loadable, unlike the scene loader: run-time state that a scene file may not
        // set is dumped too.
        for (auto& f : c->typeInfo().fields) fields[f.name] = f.write(*c);
        cj["fields"] = std::move(fields);
        components.push_back(std::move(cj));
    }
    o["components"] = std::move(components);
    return o;
}

nlohmann::json dumpScene(Context& engine) {
    nlohmann::json doc;
    doc["name"] = engine.activeSceneName();
    doc["time"] = engine.time().time;
    doc["frame"] = engine.time().frameCount;
    auto objects = nlohmann::json::array();
    for (auto& o : engine.scene().objects())
        if (!o->isDestroyed()) objects.push_back(dumpObject(*o));
    doc["objects"] = std::move(objects);
    return doc;
}

}  // namespace engine
