// TypeRegistry: one table per component type of its fields and operations.
//
// A type's static describe() fills its table once; the scene loader reads fields from it,
// the dump writes them, on-screen controls and delayed calls reach operations by name.
//
//   void GameManager::describe(TypeBuilder<GameManager>& type) {
//       type.field("C_start_p", &GameManager::C_start_p)   // set by scene files
//           .field("cameras", &GameManager::cameras)
//               .atLeast(2)                                 // what Start relies on: the
//               .withComponent<boxmove>()                   // loader and validate refuse
//           .state("count", &GameManager::count)            // dumped, never loaded
//           .op("GameStart", &GameManager::GameStart);
//   }
//   SPOTFAKE_REGISTER(GameManager)                          // in the .cpp
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodec.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class LoadContext;

// What a scene file must give a field because its type's first frame uses it. A file that
// falls short is refused like any other bad file, so a scene never fails in Start for it.
struct FieldRequirement {
    bool present = false;               // set in the file, not null; a list: no element null
    std::size_t atLeast = 0;            // a list: at least this many elements (implies present)
    std::vector<std::string> onTarget;  // component types every object named must carry
    std::vector<std::string> onParent;  // ... that each named object's parent must carry
    bool any() const { return present || atLeast > 0 || !onTarget.empty() || !onParent.empty(); }
};

struct FieldInfo {
    std::string name;
    bool loadable = true;  // false: run-time state shown by the dump only
    FieldRequirement requirement;
    std::function<FieldTargets(const Component&)> targets;  // for the requirement checks
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    std::function<nlohmann::json(const Component&)> write;
    std::function<void(Component&, const RefRemap&)> remapRefs;  // null: holds no reference
};

struct OperationInfo {
    std::string name;
    std::function<void(Component&)> call;
};

struct TypeInfo {
    std::string name;
    bool isBehaviour = false;
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    bool allowMultiple = true;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* field(const std::string& name) const;
    const OperationInfo* operation(const std::string& name) const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    const TypeInfo* find(const std::string& name) const;
    std::vector<const TypeInfo*> all() const;
    TypeInfo& add(const std::string& name);

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> types_;
};

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A field set by scene files and shown by the dump.
    template <class F, class B>
    TypeBuilder& field(const char* name, F B::*member) {
        static_assert(std::is_base_of_v<B, C>);
        add(name, member, true);
        return *this;
    }
    // A field whose loaded value must pass `check`, which reports through ctx.error.
    template <class F, class B, class Check>
    TypeBuilder& checkedField(const char* name, F B::*member, Check check) {
        static_assert(std::is_base_of_v<B, C>);
        add(name, member, true);
        auto read = std::move(info_.fields.back().read);
        info_.fields.back().read = [read, member, check](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            read(c, j, ctx);
            check(static_cast<const C&>(c).*member, j, ctx);
        };
        return *this;
    }
    // Run-time state: shown by the dump, refused in scene files.
    template <class F, class B>
    TypeBuilder& state(const char* name, F B::*member) {
        static_assert(std::is_base_of_v<B, C>);
        add(name, member, false);
        return *this;
    }
    // A field reached through accessors (built-in components keep their state private).
    template <class F>
    TypeBuilder& property(const char* name, F (C::*getter)() const, void (C::*setter)(F)) {
        using V = std::decay_t<F>;
        FieldInfo f;
        f.name = name;
        f.read = [getter, setter](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            V value = (static_cast<C&>(c).*getter)();
            Codec<V>::read(j, value, ctx);
            (static_cast<C&>(c).*setter)(value);
        };
        f.write = [getter](const Component& c) {
            return Codec<V>::write((static_cast<const C&>(c).*getter)());
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class B>
    TypeBuilder& op(const char* name, void (B::*fn)()) {
        static_assert(std::is_base_of_v<B, C>);
        info_.operations.push_back({name, [fn](Component& c) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& single() {
        info_.allowMultiple = false;
        return *this;
    }

    // Requirements of the field declared last (see FieldRequirement).
    TypeBuilder& required() {
        last().present = true;
        return *this;
    }
    TypeBuilder& atLeast(std::size_t count) {
        last().present = true;
        last().atLeast = count;
        return *this;
    }
    template <class T>
    TypeBuilder& withComponent() {
        last().present = true;
        last().onTarget.push_back(T::staticTypeName());
        return *this;
    }
    template <class T>
    TypeBuilder& withComponentOnParent() {
        last().present = true;
        last().onParent.push_back(T::staticTypeName());
        return *this;
    }

private:
    FieldRequirement& last() { return info_.fields.back().requirement; }

    template <class F, class B>
    void add(const char* name, F B::*member, bool loadable) {
        FieldInfo f;
        f.name = name;
        f.loadable = loadable;
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            Codec<F>::read(j, static_cast<C&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) {
            return Codec<F>::write(static_cast<const C&>(c).*member);
        };
        f.remapRefs = [member](Component& c, const RefRemap& remap) {
            using engine::remapRefs;
            remapRefs(static_cast<C&>(c).*member, remap);
        };
        f.targets = [member](const Component& c) {
            FieldTargets out;
            collectTargets(static_cast<const C&>(c).*member, out);
            return out;
        };
        info_.fields.push_back(std::move(f));
    }

    TypeInfo& info_;
};

namespace detail {

template <class C>
TypeInfo& registerType(const char* name) {
    TypeInfo& info = TypeRegistry::instance().add(name);
    if constexpr (!std::is_abstract_v<C>)
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
    if constexpr (std::is_base_of_v<Behaviour, C>) {
        info.isBehaviour = true;
        info.hasUpdate = !std::is_same_v<decltype(&C::Update), void (Behaviour::*)()>;
        info.hasFixedUpdate = !std::is_same_v<decltype(&C::FixedUpdate), void (Behaviour::*)()>;
    }
    TypeBuilder<C> builder(info);
    C::describe(builder);
    return info;
}

template <class C>
std::unique_ptr<Component> cloneComponent(const C& c) {
    if constexpr (std::is_copy_constructible_v<C>)
        return std::make_unique<C>(c);
    else
        return nullptr;
}

}  // namespace detail

// Defines Class::typeInfo() and Class::clone(), and registers the type at start-up.
#define SPOTFAKE_REGISTER(Class)                                                     \
    const ::engine::TypeInfo& Class::typeInfo() const {                              \
        static const ::engine::TypeInfo& info = *::engine::TypeRegistry::instance().find(#Class); \
        return info;                                                                 \
    }                                                                                \
    std::unique_ptr<::engine::Component> Class::clone() const {                      \
        return ::engine::detail::cloneComponent(*this);                              \
    }                                                                                \
    namespace {                                                                      \
    [[maybe_unused]] const ::engine::TypeInfo& spotfakeRegistered##Class =           \
        ::engine::detail::registerType<Class>(#Class);                               \
    }

}  // namespace engine
