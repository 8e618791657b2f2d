// Codec<T>: how a field of type T is read from a scene file and written by the dump.
//
// Each field type has a specialisation with read(json, value, ctx), write(value) -> json.
// Engine modules add their own (materials, sound clips, control bindings) beside the type.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/LoadContext.h"

#include <array>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

template <class T, class Enable = void>
struct Codec;  // no codec for this field type: add a specialisation beside the type

template <>
struct Codec<bool> {
    static void read(const nlohmann::json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.error("true or false", j);
        v = j.get<bool>();
    }
    static nlohmann::json write(bool v) { return v; }
};

template <>
struct Codec<int> {
    static void read(const nlohmann::json& j, int& v, LoadContext& ctx) {
        if (!j.is_number_integer()) return ctx.error("an integer", j);
        // Unsigned first: 2^64-1 read as a signed number would wrap to -1.
        bool fits = j.is_number_unsigned()
                        ? j.get<unsigned long long>() <=
                              static_cast<unsigned long long>(std::numeric_limits<int>::max())
                        : j.get<long long>() >= std::numeric_limits<int>::min() &&
                              j.get<long long>() <= std::numeric_limits<int>::max();
        if (!fits) return ctx.error("a 32-bit integer", j);
        v = static_cast<int>(j.get<long long>());
    }
    static nlohmann::json write(int v) { return v; }
};

namespace detail {
// A JSON number that a float holds (1e39 would become infinity).
inline bool fitsFloat(const nlohmann::json& j) {
    return std::abs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}
inline const char* kFloatRange = "a number within a float's range (at most 3.4e38 either way)";
}  // namespace detail

template <>
struct Codec<float> {
    static void read(const nlohmann::json& j, float& v, LoadContext& ctx) {
        if (!j.is_number()) return ctx.error("a number", j);
        if (!detail::fitsFloat(j)) return ctx.error(detail::kFloatRange, j);
        v = j.get<float>();
    }
    static nlohmann::json write(float v) {
        if (!std::isfinite(v)) return nullptr;
        return v;
    }
};

template <>
struct Codec<std::string> {
    static void read(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) return ctx.error("a string", j);
        v = j.get<std::string>();
    }
    static nlohmann::json write(const std::string& v) { return v; }
};

namespace detail {
template <int N, class V>
void readFloats(const nlohmann::json& j, V& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
        ctx.error("an array of " + std::to_string(N) + " numbers", j);
        return;
    }
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) {
            ctx.error("an array of " + std::to_string(N) + " numbers", j);
            return;
        }
    }
    for (int i = 0; i < N; ++i) {
        if (!fitsFloat(j[i])) {
            PathScope scope(ctx, static_cast<std::size_t>(i));
            ctx.error(kFloatRange, j[i]);
            return;
        }
    }
    for (int i = 0; i < N; ++i) v[i] = j[i].get<float>();
}
template <int N, class V>
nlohmann::json writeFloats(const V& v) {
    auto out = nlohmann::json::array();
    for (int i = 0; i < N; ++i) out.push_back(Codec<float>::write(v[i]));
    return out;
}
}  // namespace detail

template <>
struct Codec<glm::vec2> {
    static void read(const nlohmann::json& j, glm::vec2& v, LoadContext& ctx) { detail::readFloats<2>(j, v, ctx); }
    static nlohmann::json write(const glm::vec2& v) { return detail::writeFloats<2>(v); }
};
template <>
struct Codec<glm::vec3> {
    static void read(const nlohmann::json& j, glm::vec3& v, LoadContext& ctx) { detail::readFloats<3>(j, v, ctx); }
    static nlohmann::json write(const glm::vec3& v) { return detail::writeFloats<3>(v); }
};
// Colours are vec4 (r, g, b, a), stored unclamped.
template <>
struct Codec<glm::vec4> {
    static void read(const nlohmann::json& j, glm::vec4& v, LoadContext& ctx) { detail::readFloats<4>(j, v, ctx); }
    static nlohmann::json write(const glm::vec4& v) { return detail::writeFloats<4>(v); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<glm::quat> {
    static void read(const nlohmann::json& j, glm::quat& q, LoadContext& ctx) {
        glm::vec3 e = quatToEuler(q);
        detail::readFloats<3>(j, e, ctx);
        q = eulerToQuat(e);
    }
    static nlohmann::json write(const glm::quat& q) { return detail::writeFloats<3>(quatToEuler(q)); }
};

template <class T>
struct Codec<std::vector<T>> {
    static void read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return ctx.error("an array", j);
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope scope(ctx, i);
            // Read in place: a reference resolved later keeps a pointer to the element.
            Codec<T>::read(j[i], v[i], ctx);
        }
    }
    static nlohmann::json write(const std::vector<T>& v) {
        auto out = nlohmann::json::array();
        for (const auto& e : v) out.push_back(Codec<T>::write(e));
        return out;
    }
};

// std::vector<bool> has proxy elements; it gets its own codec.
template <>
struct Codec<std::vector<bool>> {
    static void read(const nlohmann::json& j, std::vector<bool>& v, LoadContext& ctx) {
        if (!j.is_array()) return ctx.error("an array of true or false", j);
        v.assign(j.size(), false);
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope scope(ctx, i);
            bool b = false;
            Codec<bool>::read(j[i], b, ctx);
            v[i] = b;
        }
    }
    static nlohmann::json write(const std::vector<bool>& v) {
        auto out = nlohmann::json::array();
        for (bool b : v) out.push_back(b);
        return out;
    }
};

namespace detail {
// Reads a reference: "path/or unique name", {"template": "Name"} or null.
GameObject* readObjectReference(const nlohmann::json& j, LoadContext& ctx, const char* typeName);
nlohmann::json writeObjectReference(const GameObject* object);
const std::string* currentFieldLabel(const LoadContext& ctx);
}  // namespace detail

// Instantiation: a copied template's references to objects inside the template are moved to
// the copy's objects; `remap` gives the block to use for a block (the same one if outside).
using RefRemap = std::function<std::shared_ptr<HandleBlock>(const std::shared_ptr<HandleBlock>&)>;

template <class T>
void remapRefs(T&, const RefRemap&) {}  // most fields hold no reference
template <class T>
void remapRefs(Ref<T>& ref, const RefRemap& remap) {
    if (ref.block()) ref.setBlock(remap(ref.block()));
}
inline void remapRefs(std::vector<bool>&, const RefRemap&) {}
template <class T>
void remapRefs(std::vector<T>& list, const RefRemap& remap) {
    for (auto& element : list) remapRefs(element, remap);
}

// What a field holds, as its requirements (TypeRegistry.h) see it: a list's length and the
// object each reference names (nullptr where one is empty).
struct FieldTargets {
    bool list = false;
    std::size_t count = 0;
    bool references = false;
    std::vector<const GameObject*> objects;
};
template <class T>
void collectTargets(const T&, FieldTargets&) {}  // most fields name no object
template <class T>
void collectTargets(const Ref<T>& ref, FieldTargets& out) {
    out.references = true;
    const T* target = ref.get();
    if constexpr (std::is_same_v<T, GameObject>)
        out.objects.push_back(target);
    else
        out.objects.push_back(target ? &target->gameObject() : nullptr);
}
inline void collectTargets(const std::vector<bool>& list, FieldTargets& out) {
    out.list = true;
    out.count = list.size();
}
template <class T>
void collectTargets(const std::vector<T>& list, FieldTargets& out) {
    out.list = true;
    out.count = list.size();
    for (const auto& element : list) collectTargets(element, out);
}

// References, typed by the field: a GameObject, or one of its components.
template <class T>
struct Codec<Ref<T>> {
    static void read(const nlohmann::json& j, Ref<T>& ref, LoadContext& ctx) {
        ref.reset();
        ref.setLabel(detail::currentFieldLabel(ctx));
        if (j.is_null()) return;
        if (!j.is_string() && !(j.is_object() && j.contains("template")))
            return ctx.error(std::string("a path to an object") + (std::is_same_v<T, GameObject> ? "" : std::string(" with a ") + T::staticTypeName()) + ", {\"template\": NAME} or null", j);
        Ref<T>* slot = &ref;
        ctx.defer([slot, j](LoadContext& c) {
            GameObject* object = detail::readObjectReference(j, c, T::staticTypeName());
            if (!object) return;
            if constexpr (std::is_same_v<T, GameObject>) {
                const std::string* label = slot->label();
                *slot = Ref<T>(object);
                slot->setLabel(label);
            } else {
                Ref<T> component = object->getComponent<T>();
                if (!component) {
                    c.error(std::string("an object with a ") + T::staticTypeName(),
                            nlohmann::json(object->path() + " (it has no " + T::staticTypeName() + ")"));
                    return;
                }
                const std::string* label = slot->label();
                *slot = component;
                slot->setLabel(label);
            }
        });
    }
    static nlohmann::json write(const Ref<T>& ref) {
        T* target = ref.get();
        if (!target) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return detail::writeObjectReference(target);
        else
            return detail::writeObjectReference(&target->gameObject());
    }
};

}  // namespace engine
