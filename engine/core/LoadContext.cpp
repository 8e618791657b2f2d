/*
 * Tracks the JSON position while a scene file is read, collects errors and resolves references
 * between objects. Codecs push and pop path elements around each value, and an error is stored
 * with the current path instead of being thrown, so reading can go on. A reference is only queued
 * by defer; runDeferred, called once the objects exist, puts its path back and looks the target up
 * by path, name or template.
 */
#include "engine/core/LoadContext.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/FieldCodec.h"


namespace engine {

std::string LoadError::text() const { return file + ": " + jsonPath + ": " + message; }

LoadContext::LoadContext(std::string file, Scene& staging) : file_(std::move(file)), staging_(staging) {}

std::string LoadContext::jsonPath() const { return "$" + path_; }

void LoadContext::push(std::string_view key) {
    // The length before the element is what pop cuts back to: with ".objects[2]" (11 characters),
    // pushing "name" records 11 and gives ".objects[2].name".
    pathStarts_.push_back(path_.size());
    path_ += '.';
    path_ += key;
}

void LoadContext::push(std::size_t index) {
    pathStarts_.push_back(path_.size());
    // Digits are filled in from the right end, since the last one comes out first. A 64-bit index
    // has at most 20 digits, and the do loop still writes one for index 0.
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    do {
        *--at = static_cast<char>('0' + index % 10);
        index /= 10;
    } while (index);
    path_ += '[';
    path_.append(at, static_cast<std::size_t>(end - at));
    path_ += ']';
}

void LoadContext::pop() {
    path_.resize(pathStarts_.back());
    pathStarts_.pop_back();
}

void LoadContext::error(const std::string& expected, const nlohmann::json& found) {
    errors_.push_back({file_, jsonPath(), "expected " + expected + ", found " + describeJson(found)});
}

void LoadContext::errorMessage(const std::string& message) { errors_.push_back({file_, jsonPath(), message}); }

bool LoadContext::hasErrorHere() const {
    std::string here = jsonPath();
    for (auto& e : errors_) {
        if (e.file != file_ || e.jsonPath.compare(0, here.size(), here) != 0) continue;
        // A shared prefix is not enough: from "$.tag", an error at "$.tag[0]" is inside, but one
        // at "$.tags" is not, as its next character is 's'.
        if (e.jsonPath.size() == here.size() || e.jsonPath[here.size()] == '.' ||
            e.jsonPath[here.size()] == '[')
            return true;
    }
    return false;
}

void LoadContext::defer(std::function<void(LoadContext&)> resolve) {
    deferred_.push_back({path_, std::move(resolve)});
}

void LoadContext::runDeferred() {
    // A deferred check reports at its own path; it pushes and pops within it.
    auto saved = path_;
    auto savedStarts = pathStarts_;
    for (auto& d : deferred_) {
        path_ = d.path;
        // The restored path has no recorded element starts, so a callback may pop only what it
        // pushed itself.
        pathStarts_.clear();
        d.resolve(*this);
    }
    deferred_.clear();
    path_ = saved;
    pathStarts_ = savedStarts;
}

GameObject* LoadContext::resolveObject(const std::string& pathOrName, std::string& whyNot) const {
    bool unique = false;
    GameObject* o = findStaged(pathOrName, unique);
    if (!o) {
        whyNot = "no such object";
        return nullptr;
    }
    if (!unique) {
        whyNot = "more than one object has that name; write its path";
        return nullptr;
    }
    return o;
}

// As Scene::findAny on the staging scene, through an index of its objects by name: a file
// resolves hundreds of references among a thousand objects. The index is made again when
// objects were added since.
GameObject* LoadContext::findStaged(const std::string& pathOrName, bool& unique) const {
    const auto& objects = staging_.objects();
    if (indexedObjects_ != objects.size()) {
        byName_.clear();
        for (const auto& object : objects) byName_[object->name()].push_back(object.get());
        indexedObjects_ = objects.size();
    }
    unique = false;
    auto slash = pathOrName.find('/');
    if (slash != std::string::npos) {
        // "Rig/Arm/Hand" looks up "Rig" here and then searches for "Arm/Hand" from that object's
        // transform. The map's std::less<> accepts the string_view without building a string.
        auto heads = byName_.find(std::string_view(pathOrName).substr(0, slash));
        if (heads != byName_.end())
            for (GameObject* head : heads->second) {
                // A path starts at a root, so an object of that name further down the tree is
                // passed over.
                if (head->transform().parent()) continue;
                if (Transform* t = head->transform().find(pathOrName.substr(slash + 1))) {
                    unique = true;
                    return &t->gameObject();
                }
            }
    }
    // Also reached when a path matched nothing, so an object whose own name contains '/' can still
    // be found. With two objects of one name the first is returned with unique false, which
    // resolveObject turns into a failure.
    auto named = byName_.find(std::string_view(pathOrName));
    if (named == byName_.end()) return nullptr;
    unique = named->second.size() == 1;
    return named->second.front();
}

GameObject* LoadContext::resolveTemplate(const std::string& name, std::string& whyNot) const {
    GameObject* t = staging_.findTemplate(name);
    if (!t) whyNot = "no such template";
    return t;
}

std::shared_ptr<Material> LoadContext::material(const std::string& name) const {
    // If a name was added twice, the first material wins.
    for (auto& [n, m] : materials_)
        if (n == name) return m;
    return nullptr;
}

void LoadContext::addMaterial(const std::string& name, std::shared_ptr<Material> material) {
    materials_.emplace_back(name, std::move(material));
}

const std::vector<std::string> LoadContext::materialNames() const {
    std::vector<std::string> names;
    for (auto& [n, m] : materials_) names.push_back(n);
    return names;
}

std::string describeJson(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string: return "\"" + v.get<std::string>() + "\"";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "the number " + v.dump();
    case nlohmann::json::value_t::array: return "an array of " + std::to_string(v.size());
    case nlohmann::json::value_t::object: return "an object";
    default: return v.dump();
    }
}

namespace detail {

// A value that is not a string must be an object with a "template" key, as Codec<Ref<T>>::read
// checks before deferring; the const operator[] below needs the key to exist. The reason for a
// failure is joined to the name, giving for instance: found "Door (no such object)".
GameObject* readObjectReference(const nlohmann::json& j, LoadContext& ctx, const char* typeName) {
    std::string whyNot;
    std::string what = std::string("an object") +
                       (std::string(typeName) == "GameObject" ? "" : std::string(" with a ") + typeName);
    if (j.is_string()) {
        GameObject* o = ctx.resolveObject(j.get<std::string>(), whyNot);
        if (!o) ctx.error(what, nlohmann::json(j.get<std::string>() + " (" + whyNot + ")"));
        return o;
    }
    const auto& name = j["template"];
    if (!name.is_string()) {
        ctx.error("{\"template\": NAME}", j);
        return nullptr;
    }
    GameObject* t = ctx.resolveTemplate(name.get<std::string>(), whyNot);
    if (!t) ctx.error("a template", nlohmann::json(name.get<std::string>() + " (" + whyNot + ")"));
    return t;
}

nlohmann::json writeObjectReference(const GameObject* object) {
    // The object must not be null; Codec<Ref<T>>::write handles an empty reference itself.
    if (object->isTemplate()) return nlohmann::json{{"template", object->path()}};
    return object->path();
}

const std::string* currentFieldLabel(const LoadContext& ctx) {
    // The path after the component: "$.objects[0].components[1].cameras[0]" -> "cameras[0]".
    std::string p = ctx.jsonPath();
    auto at = p.rfind(".components[");
    if (at == std::string::npos) return nullptr;
    // Starting at at + 1 skips the dot that begins ".components[", so the dot found is the one
    // before the field.
    auto dot = p.find('.', at + 1);
    if (dot == std::string::npos) return nullptr;
    return internLabel(p.substr(dot + 1));
}

}  // namespace detail

}  // namespace engine
