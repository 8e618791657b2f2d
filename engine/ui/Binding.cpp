/*
 * Loads, saves and runs the calls that a scene file ties to a control. Reading checks the keys,
 * the component type and the operation at once, then defers the target lookup to a second step. A
 * call finds the component and operation again by name and turns what goes wrong into a log line,
 * so a bad binding does not stop its caller.
 */
#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Controls.h"

#include <set>

namespace engine {

namespace {

const char* const kBindingShape = "a binding {\"target\": PATH, \"component\": TYPE, \"op\": NAME}";

std::string componentList(const GameObject& object) {
    std::string out;
    for (auto& c : object.components()) out += (out.empty() ? "" : ", ") + std::string(c->typeName());
    return out;
}

std::string operationList(const TypeInfo& type) {
    std::string out;
    for (auto& op : type.operations) out += (out.empty() ? "" : ", ") + op.name;
    return out.empty() ? "none" : out;
}

// Reads one required string key of a binding; false (with an error) if it is missing.
bool readKey(const nlohmann::json& j, const char* key, const char* what, std::string& out, LoadContext& ctx) {
    PathScope scope(ctx, key);
    // Checked before j[key] because the json is const, and reading a missing key of a const object
    // is undefined.
    if (!j.contains(key)) {
        ctx.error(what, nullptr);
        return false;
    }
    if (!j[key].is_string()) {
        ctx.error(what, j[key]);
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

}  // namespace

// Only the target handle is kept from loading, so a component removed since then is reported here,
// not called through an old pointer.
void Binding::call(Context& engine) const {
    std::string what = component + "." + operation;
    GameObject* object = target.get();
    if (!object) {
        // The handle's block can still describe an object that is gone, which tells a destroyed
        // target from one that was never set.
        const HandleBlock* block = target.block().get();
        if (block && !block->description.empty())
            engine.log().error("cannot call " + what + ": its target " + block->description + " was destroyed");
        else
            engine.log().error("cannot call " + what + ": the binding has no target");
        return;
    }
    Component* c = object->componentByTypeName(component);
    if (!c) {
        engine.log().error("cannot call " + what + ": " + object->describe() + " has no " + component);
        return;
    }
    const OperationInfo* op = c->typeInfo().operation(operation);
    if (!op) {
        engine.log().error("cannot call " + what + ": " + component + " has no operation \"" + operation + "\"");
        return;
    }
    // Behaviours run under the engine's guard; for other components the try block below catches
    // what the operation throws, if it derives from std::exception.
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        engine.guard(*b, operation.c_str(), [&] { op->call(*c); });
        return;
    }
    try {
        op->call(*c);
    } catch (const std::exception& e) {
        engine.reportHookError(*c, operation.c_str(), e);
    }
}

void Codec<Binding>::read(const nlohmann::json& j, Binding& b, LoadContext& ctx) {
    // Starts empty, so a failed read leaves no target from an earlier value.
    b = Binding{};
    if (!j.is_object()) return ctx.error(kBindingShape, j);
    static const std::set<std::string> keys = {"target", "component", "op"};
    bool bad = false;
    for (auto& [key, value] : j.items()) {
        if (keys.count(key)) continue;
        PathScope scope(ctx, key);
        ctx.errorMessage("expected one of target, component, op; found \"" + key + "\"");
        bad = true;
    }
    std::string targetPath;
    // The |= does not short-circuit, so one read reports every bad key: with only "target" and
    // "operation" given, it names the unknown "operation" and the missing "component" and "op".
    bad |= !readKey(j, "target", "a path or unique name of an object", targetPath, ctx);
    bad |= !readKey(j, "component", "a component type name", b.component, ctx);
    bad |= !readKey(j, "op", "an operation name", b.operation, ctx);
    if (bad) return;

    const TypeInfo* type = TypeRegistry::instance().find(b.component);
    if (!type) {
        PathScope scope(ctx, "component");
        return ctx.error("a known component type", j["component"]);
    }
    // Checked at load, so a misspelt operation is reported with the list of valid ones instead of
    // on the first click.
    if (!type->operation(b.operation)) {
        PathScope scope(ctx, "op");
        return ctx.error("an operation of " + b.component,
                         nlohmann::json(b.operation + " (" + b.component + " has " + operationList(*type) + ")"));
    }
    // The target may be any object of the file, so it is looked up once all exist.
    Binding* slot = &b;
    ctx.defer([slot, targetPath](LoadContext& c) {
        GameObject* object = nullptr;
        {
            PathScope scope(c, "target");
            std::string whyNot;
            object = c.resolveObject(targetPath, whyNot);
            if (!object) {
                c.error("an object with a " + slot->component, nlohmann::json(targetPath + " (" + whyNot + ")"));
                return;
            }
        }
        if (!object->componentByTypeName(slot->component)) {
            PathScope scope(c, "component");
            c.error("an object with a " + slot->component,
                    nlohmann::json(object->path() + " (it has " + componentList(*object) + ")"));
            return;
        }
        // Set only after both checks pass; otherwise the target stays empty and call() logs that
        // the binding has none.
        slot->target = Ref<GameObject>(object);
    });
}

nlohmann::json Codec<Binding>::write(const Binding& b) {
    GameObject* object = b.target.get();
    // An empty or destroyed target is written as null.
    return {{"target", object ? detail::writeObjectReference(object) : nlohmann::json()},
            {"component", b.component},
            {"op", b.operation}};
}

}  // namespace engine
