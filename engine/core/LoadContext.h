// LoadContext: what a field codec sees while a scene file is read: where it is in the
// JSON (for error lines), the objects being built, and the scene's materials and templates.
// References are resolved after every object exists, so a field may name any object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;
struct Material;
class AudioClip;
class Context;

struct LoadError {
    std::string file;
    std::string jsonPath;
    std::string message;  // "expected ..., found ..."
    std::string text() const;  // "FILE: PATH: MESSAGE"
};

class LoadContext {
public:
    LoadContext(std::string file, Scene& staging);

    const std::string& file() const { return file_; }
    Scene& staging() { return staging_; }

    // The JSON path of the element being read, e.g. $.objects[2].components[0].fields.btns[3]
    std::string jsonPath() const;
    void push(std::string_view key);
    void push(std::size_t index);
    void pop();

    void error(const std::string& expected, const nlohmann::json& found);
    void errorMessage(const std::string& message);
    const std::vector<LoadError>& errors() const { return errors_; }
    // Whether an error was reported at the current path or inside it.
    bool hasErrorHere() const;

    // Runs `resolve` once every object of the file exists, at the current JSON path.
    void defer(std::function<void(LoadContext&)> resolve);
    void runDeferred();

    // An object by path ("Camerabox(Fake)left/Main Camera") or unique name; on failure
    // returns nullptr and says why in `whyNot`.
    GameObject* resolveObject(const std::string& pathOrName, std::string& whyNot) const;
    GameObject* resolveTemplate(const std::string& name, std::string& whyNot) const;
    std::shared_ptr<Material> material(const std::string& name) const;
    void addMaterial(const std::string& name, std::shared_ptr<Material> material);
    const std::vector<std::string> materialNames() const;

    // The engine the scene is built for (asset look-ups: sound clips, meshes).
    Context& engine() const { return *engine_; }
    void setEngine(Context* engine) { engine_ = engine; }

private:
    struct Deferred {
        std::string path;
        std::function<void(LoadContext&)> resolve;
    };
    std::string file_;
    Scene& staging_;
    Context* engine_ = nullptr;
    // The path after "$", one string (".objects[2].name"), and where each element starts:
    // a scene file pushes and pops a few elements for every value it holds.
    std::string path_;
    std::vector<std::size_t> pathStarts_;
    std::vector<LoadError> errors_;
    std::vector<Deferred> deferred_;
    std::vector<std::pair<std::string, std::shared_ptr<Material>>> materials_;
    GameObject* findStaged(const std::string& pathOrName, bool& unique) const;
    mutable std::map<std::string, std::vector<GameObject*>, std::less<>> byName_;
    mutable std::size_t indexedObjects_ = 0;
};

// Pushes a JSON path element for one scope.
class PathScope {
public:
    template <class K>
    PathScope(LoadContext& ctx, K key) : ctx_(ctx) { ctx_.push(key); }
    ~PathScope() { ctx_.pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    LoadContext& ctx_;
};

// A short text of a JSON value for error lines: "a string \"abc\"", "the number 3", ...
std::string describeJson(const nlohmann::json& value);

}  // namespace engine
