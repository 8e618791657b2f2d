/*
 * Holds the process-wide table of component types by name, with linear lookups of fields and
 * operations that return null when nothing matches.
 */
#include "engine/core/TypeRegistry.h"

namespace engine {

const FieldInfo* TypeInfo::field(const std::string& fieldName) const {
    for (auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& opName) const {
    for (auto& o : operations)
        if (o.name == opName) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
    // Built on first use, so registrations run by static initialisers in other source files find
    // it ready.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::find(const std::string& typeName) const {
    auto it = types_.find(typeName);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_) out.push_back(t.get());
    return out;
}

TypeInfo& TypeRegistry::add(const std::string& typeName) {
    // A repeated name returns the existing entry; entries live on the heap, so references survive
    // later additions.
    auto& slot = types_[typeName];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = typeName;
    }
    return *slot;
}

}  // namespace engine
