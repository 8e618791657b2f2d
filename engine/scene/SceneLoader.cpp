/*
 * Turns scene files into objects in a staging scene, gathering faults in one list rather than
 * stopping at the first. A load runs from loadSceneFile (bytes) through loadSceneText (parsing,
 * with the last document kept) to loadSceneJson, where readObject recurses over children and
 * readComponent fills in components. Checks that depend on other objects are deferred until the
 * whole file has been read. Section readers and check makers sit in process-wide lists, which must
 * be filled before a load or validateScenes needs them. After an error staging may hold half-built
 * objects, so callers must look at the returned list first.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/core/Context.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneJson.h"
#include "engine/scene/TextDigest.h"
#include "engine/core/TypeRegistry.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace engine {

using namespace std::string_view_literals;

namespace {

// A static inside a function is built on first use, so registerSceneSection can run from another
// source file's static initialiser, whatever order those run in.
std::map<std::string, SceneSectionReader>& sectionReaders() {
    static std::map<std::string, SceneSectionReader> readers;
    return readers;
}

void readSection(const std::string& key, const nlohmann::json& j, LoadContext& ctx) {
    auto it = sectionReaders().find(key);
    if (it == sectionReaders().end()) return ctx.errorMessage("expected no " + key + ": nothing in this build reads them");
    it->second(j, ctx);
}

// The field's requirement, once every reference of the file is resolved; a field that is
// already in error gets no second line.
void checkRequirement(const Component& c, const FieldInfo& field, const std::string& typeName,
                      LoadContext& ctx) {
    if (ctx.hasErrorHere() || !field.targets) return;
    const FieldRequirement& need = field.requirement;
    const std::string why = " (" + typeName + " needs it on its first frame)";
    FieldTargets held = field.targets(c);
    if (held.list && held.count < need.atLeast) {
        // The list's length is known here but not its JSON, so an array of that many nulls stands
        // for what was found. The return skips the per-element checks of a list that is too short.
        ctx.error("an array of at least " + std::to_string(need.atLeast) + why,
                  nlohmann::json::array_t(held.count));
        return;
    }
    for (std::size_t i = 0; i < held.objects.size(); ++i) {
        // Only a list adds an index to the error path; a single reference is reported at the field
        // itself. The scope ends with each turn of the loop, so indexes do not pile up.
        std::optional<PathScope> item;
        if (held.list) item.emplace(ctx, i);
        const GameObject* target = held.objects[i];
        if (!target) {
            ctx.error("an object" + why, nullptr);
            continue;
        }
        for (const std::string& type : need.onTarget)
            if (!target->componentByTypeName(type))
                ctx.error("an object with a " + type + why, target->path() + " (it has no " + type + ")");
        // A root object has no parent, which fails each onParent type just as a parent lacking the
        // component does; only the wording of the error differs.
        const Transform* parent = target->transform().parent();
        for (const std::string& type : need.onParent)
            if (!parent || !parent->gameObject().componentByTypeName(type))
                ctx.error(
                    "an object whose parent has a " + type + why,
                    target->path() + (parent ? " (its parent has no " + type + ")" : " (it has no parent)"));
    }
}

// Works in stages: find the type, attach a new component, sort the JSON values into the type's
// field order, read them, then check or defer the requirements. Faults in the type return before
// attach, so they add no component; later faults leave the component on the object and reading
// goes on.
void readComponent(const nlohmann::json& j, GameObject& object, LoadContext& ctx) {
    if (!j.is_object()) return ctx.error("a component object {\"type\": ...}", j);
    // One walk over the keys: a file holds thousands of components, and looking each field
    // up by name in the object would cost a string search per field the type declares.
    const auto& items = j.get_ref<const nlohmann::json::object_t&>();
    // The type has to be known before any other key can be judged, and it may stand anywhere among
    // the keys, hence a first walk just for these two.
    const nlohmann::json* type = nullptr;
    const nlohmann::json* enabledValue = nullptr;
    for (const auto& [key, value] : items) {
        if (key == "type"sv) type = &value;
        else if (key == "enabled"sv) enabledValue = &value;
    }
    if (!type || !type->is_string()) {
        PathScope scope(ctx, "type");
        return ctx.error("a component type name", type ? *type : nlohmann::json());
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    const TypeInfo* info = TypeRegistry::instance().find(typeName);
    // A type registered without a create function cannot be made from a file, so it is reported
    // like an unknown one.
    if (!info || !info->create) {
        PathScope scope(ctx, "type");
        return ctx.error("a known component type", *type);
    }
    if (typeName == "Transform"sv) {
        PathScope scope(ctx, "type");
        return ctx.errorMessage("the transform is set by the object's position, rotation and scale");
    }
    // Looks at what is already attached, so of two equal components in the file the first is kept
    // and the second is the one reported.
    if (!info->allowMultiple && object.componentByTypeName(typeName)) {
        PathScope scope(ctx, "type");
        return ctx.errorMessage("an object can carry only one " + typeName);
    }
    Component& c = object.attach(info->create());
    if (enabledValue) {
        PathScope scope(ctx, "enabled");
        bool enabled = true;
        Codec<bool>::read(*enabledValue, enabled, ctx);
        c.setEnabled(enabled);
    }
    // Each field's value, by the field's place in the type's table.
    constexpr std::size_t kInline = 32;
    const std::size_t fieldCount = info->fields.size();
    const nlohmann::json* inlineValues[kInline] = {};
    std::vector<const nlohmann::json*> manyValues;
    if (fieldCount > kInline) manyValues.assign(fieldCount, nullptr);
    const nlohmann::json** values = fieldCount > kInline ? manyValues.data() : inlineValues;
    for (const auto& [key, value] : items) {
        if (key == "type"sv || key == "enabled"sv) continue;
        const FieldInfo* field = info->field(key);
        if (field && field->loadable) {
            // The pointer difference is the field's index, since field() points into info->fields:
            // the third declared field lands in values[2].
            values[static_cast<std::size_t>(field - info->fields.data())] = &value;
            continue;
        }
        PathScope scope(ctx, key);
        ctx.errorMessage("expected a field of " + typeName + ", found \"" + key + "\" (" +
                         (field ? "run-time state, not set in scene files" : "no such field") + ")");
    }
    // Fields are read in the order the type declares them, whatever the file's key order, so
    // a field may rely on the ones before it (a slider's range before its value).
    for (std::size_t i = 0; i < fieldCount; ++i) {
        if (!values[i]) continue;
        const FieldInfo& field = info->fields[i];
        PathScope scope(ctx, field.name);
        field.read(c, *values[i], ctx);
    }
    // Walks the type's table rather than the file's keys, because a required field that is absent
    // can only be noticed from the table. Fields that are not loadable are passed over, as a file
    // has no way to give them.
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const FieldInfo& field = info->fields[i];
        if (!field.loadable || !field.requirement.any()) continue;
        PathScope scope(ctx, field.name);
        if (!values[i]) {
            ctx.errorMessage("expected the field \"" + field.name + "\" (" + typeName +
                             " needs it on its first frame), found none");
            continue;
        }
        // Deferred because the field may refer to an object further down the file: objects[0] can
        // name objects[5], which does not exist yet. The lambda holds the component and the table
        // entry by reference, so both must stay where they are until runDeferred; typeName is
        // copied.
        ctx.defer(
            [&c, &field, typeName](LoadContext& later) { checkRequirement(c, field, typeName, later); });
    }
}

// An object's keys, found in one walk over them.
struct ObjectKeys {
    // Pointers into the parsed document, valid while it lives; null means the key is absent, which
    // readObject takes as leaving the object's default alone.
    const nlohmann::json *name = nullptr, *tag = nullptr, *active = nullptr, *position = nullptr,
                         *rotation = nullptr, *scale = nullptr, *components = nullptr, *children = nullptr;
    // Whether `key` is one of them (then kept).
    bool take(std::string_view key, const nlohmann::json& value) {
        const nlohmann::json** slot = nullptr;
        if (key == "name"sv) slot = &name;
        else if (key == "tag"sv) slot = &tag;
        else if (key == "active"sv) slot = &active;
        else if (key == "position"sv) slot = &position;
        else if (key == "rotation"sv) slot = &rotation;
        else if (key == "scale"sv) slot = &scale;
        else if (key == "components"sv) slot = &components;
        else if (key == "children"sv) slot = &children;
        if (!slot) return false;
        *slot = &value;
        return true;
    }
};

// Creates one object, then its components, then its children, depth first, so a parent always
// exists before its children are attached to it. asTemplate passes down unchanged: everything
// below a template is created as a template too. depth is 1 for a top-level object.
void readObject(const nlohmann::json& j, LoadContext& ctx, Transform* parent, bool asTemplate,
                std::size_t depth) {
    if (!j.is_object()) return ctx.error("an object {\"name\": ...}", j);
    const auto& items = j.get_ref<const nlohmann::json::object_t&>();
    ObjectKeys keys;
    bool unknownKeys = false;
    for (const auto& [key, value] : items)
        if (!keys.take(key, value)) unknownKeys = true;
    std::string name;
    // A missing name is reported but the object is still created, with an empty name, so that
    // faults in its components and children show up in the same run.
    if (!keys.name) {
        ctx.errorMessage("expected a \"name\", found none");
    } else {
        PathScope scope(ctx, "name");
        Codec<std::string>::read(*keys.name, name, ctx);
    }
    Scene& scene = ctx.staging();
    GameObject& object = asTemplate ? scene.createTemplate(name, parent) : scene.createObject(name, parent);
    // The second walk happens only if the first met an unknown key, which keeps the usual object
    // to one walk. The temporary ObjectKeys serves purely as a test of the key's name; what it
    // stores is thrown away.
    if (unknownKeys)
        for (const auto& [key, value] : items) {
            if (ObjectKeys().take(key, value)) continue;
            PathScope scope(ctx, key);
            ctx.errorMessage("expected one of name, tag, active, position, rotation, scale, components, children; found \"" +
                             key + "\"");
        }
    if (keys.tag) {
        PathScope scope(ctx, "tag");
        std::string tag;
        Codec<std::string>::read(*keys.tag, tag, ctx);
        object.setTag(tag);
    }
    if (keys.active) {
        PathScope scope(ctx, "active");
        bool active = true;
        Codec<bool>::read(*keys.active, active, ctx);
        object.setActive(active);
    }
    Transform& t = object.transform();
    if (keys.position) {
        PathScope scope(ctx, "position");
        glm::vec3 p(0);
        Codec<glm::vec3>::read(*keys.position, p, ctx);
        // Position, rotation and scale are all set in local space, relative to the parent given at
        // creation.
        t.setLocalPosition(p);
    }
    if (keys.rotation) {
        PathScope scope(ctx, "rotation");
        glm::vec3 e(0);
        Codec<glm::vec3>::read(*keys.rotation, e, ctx);
        t.setLocalEulerAngles(e);
    }
    if (keys.scale) {
        PathScope scope(ctx, "scale");
        glm::vec3 s(1);
        Codec<glm::vec3>::read(*keys.scale, s, ctx);
        t.setLocalScale(s);
    }
    if (keys.components) {
        PathScope scope(ctx, "components");
        const auto& list = *keys.components;
        if (!list.is_array()) {
            ctx.error("an array of components", list);
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) {
                PathScope item(ctx, i);
                readComponent(list[i], object, ctx);
            }
        }
    }
    if (keys.children) {
        PathScope scope(ctx, "children");
        const auto& list = *keys.children;
        if (!list.is_array()) {
            ctx.error("an array of objects", list);
        } else if (depth >= kMaxObjectDepth && !list.empty()) {
            // An object at depth 100 may still carry an empty children array. Object depth d sits
            // at JSON depth 2d + 1, so depth 100 is at 201, well inside kMaxJsonDepth (256);
            // children one step too deep therefore still parse and get this message.
            ctx.errorMessage("expected objects nested at most " + std::to_string(kMaxObjectDepth) +
                             " deep, found children deeper");
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) {
                PathScope item(ctx, i);
                readObject(list[i], ctx, &t, asTemplate, depth + 1);
            }
        }
    }
}

std::string lineAndColumn(const std::string& text, std::size_t byte) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

std::vector<LoadError> loadSceneJson(const nlohmann::json& doc, const std::string& fileName, Scene& staging,
                                     Context& engine) {
    LoadContext ctx(fileName, staging);
    ctx.setEngine(&engine);
    // Without an object at the top there are no keys to walk, so this one error ends the load.
    if (!doc.is_object()) {
        ctx.error("a scene object {\"name\": ..., \"objects\": [...]}", doc);
        return ctx.errors();
    }
    for (auto& [key, value] : doc.items()) {
        if (key == "name" || key == "materials" || key == "objects" || key == "templates") continue;
        PathScope scope(ctx, key);
        ctx.errorMessage("expected one of name, materials, objects, templates; found \"" + key + "\"");
    }
    if (!doc.contains("name")) {
        ctx.errorMessage("expected the scene's \"name\", found none");
    } else {
        PathScope scope(ctx, "name");
        std::string name;
        Codec<std::string>::read(doc["name"], name, ctx);
        staging.setName(name);
    }
    // Read ahead of templates and objects, so whatever the section's reader records is already
    // there when component fields are read.
    if (doc.contains("materials")) {
        PathScope scope(ctx, "materials");
        readSection("materials", doc["materials"], ctx);
    }
    for (const char* section : {"templates", "objects"}) {
        // The test must come first: doc is const, and nlohmann's const operator[] requires the key
        // to exist.
        if (!doc.contains(section)) continue;
        PathScope scope(ctx, section);
        const auto& list = doc[section];
        if (!list.is_array()) {
            ctx.error("an array of objects", list);
            continue;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            PathScope item(ctx, i);
            // section is a char pointer, so it is made a string to compare the text and not the
            // address.
            readObject(list[i], ctx, nullptr, std::string(section) == "templates", 1);
        }
    }
    // Must come after both lists and before the errors are returned: the deferred requirement
    // checks look at the finished objects and add errors of their own.
    ctx.runDeferred();
    return ctx.errors();
}

namespace {

// The last scene document read, with its text's digest: a stage's clear loads its own scene
// again, and parsing the file is a third of the load. Reused only for the very same text (by
// its size and 128-bit digest, not a copy of its few hundred KB), so an edited file (--watch)
// is read afresh. One document is kept, a megabyte or two.
std::shared_ptr<const nlohmann::json> parsedDocument(const std::filesystem::path& file, const std::string& text,
                                                     JsonTextError& bad) {
    static std::mutex mutex;
    static std::filesystem::path lastFile;
    static TextDigest lastText;
    static std::shared_ptr<const nlohmann::json> lastDoc;
    const TextDigest digest = TextDigest::of(text);
    {
        // The lock covers only the comparison and, further down, the store. Parsing runs outside
        // it, so two threads may parse the same text at once; the later one to finish is the one
        // kept.
        std::lock_guard lock(mutex);
        if (lastDoc && lastFile == file && lastText == digest) return lastDoc;
    }
    auto doc = parseStrictJson(text, bad);
    // A failed parse returns before the store, so the document kept from an earlier load stays
    // usable.
    if (!doc) return nullptr;
    auto kept = std::make_shared<const nlohmann::json>(std::move(*doc));
    std::lock_guard lock(mutex);
    lastFile = file;
    lastText = digest;
    lastDoc = kept;
    // Callers share ownership of a const document, so one still in use survives when another
    // thread's load replaces lastDoc.
    return kept;
}

// The file's bytes in one read into a string of its size (a stream would copy them twice).
// False if the file cannot be opened.
bool readWholeFile(const std::filesystem::path& file, std::string& text) {
    // The unique_ptr closes the file on every return; it does not call fclose when fopen gave
    // null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return false;
    text.clear();
    // The size is just a hint for reserve. If seeking fails or the size is wrong, the loop below
    // still reads on until fread returns 0.
    if (std::fseek(in.get(), 0, SEEK_END) == 0) {
        long size = std::ftell(in.get());
        if (size > 0) text.reserve(static_cast<std::size_t>(size));
        std::rewind(in.get());
    }
    char chunk[1 << 16];
    // Reads 65536 bytes at a time: a file of 150,000 bytes comes as 65536, 65536 and 18928.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) text.append(chunk, got);
    return true;
}

}  // namespace

std::vector<LoadError> loadSceneFile(const std::filesystem::path& file, Scene& staging, Context& engine) {
    std::string fileName = file.filename().string();
    std::string text;
    if (!readWholeFile(file, text)) return {{fileName, "$", "cannot read the file " + file.string()}};
    return loadSceneText(text, file, staging, engine);
}

std::vector<LoadError> loadSceneText(const std::string& text, const std::filesystem::path& file, Scene& staging,
                                     Context& engine) {
    std::string fileName = file.filename().string();
    JsonTextError bad;
    auto doc = parsedDocument(file, text, bad);
    if (!doc) {
        // The parser counts bytes from 1, while lineAndColumn wants the number of bytes before the
        // fault, hence the minus 1: byte 5 on the first line becomes offset 4 and prints column 5.
        // A refused key or depth has a JSON path instead and is reported with that.
        if (bad.syntax)
            return {{fileName, "$",
                     "expected valid JSON, found a syntax error at " +
                         lineAndColumn(text, bad.byte > 0 ? bad.byte - 1 : 0)}};
        return {{fileName, bad.jsonPath, bad.message}};
    }
    auto errors = loadSceneJson(*doc, fileName, staging, engine);
    // The name is compared only after a load without errors, since otherwise it may be missing or
    // unread and a second error would add nothing. stem() drops the last extension, so
    // F_Stage1(Test).json must hold the name F_Stage1(Test).
    std::string expectedName = file.stem().string();
    if (errors.empty() && staging.name() != expectedName)
        errors.push_back({fileName, "$.name", "expected \"" + expectedName + "\" (the file's name), found \"" + staging.name() + "\""});
    return errors;
}

// Built on first use, for the same reason as sectionReaders().
std::vector<ValidateCheckMaker>& validateCheckMakers() {
    static std::vector<ValidateCheckMaker> makers;
    return makers;
}

// Returns true so that a static variable's initialiser can make the call. Registering the same
// maker twice runs its check twice, as nothing here looks for duplicates.
bool registerValidateCheck(ValidateCheckMaker make) {
    validateCheckMakers().push_back(make);
    return true;
}

// Registering a key again replaces its earlier reader.
bool registerSceneSection(const std::string& key, SceneSectionReader read) {
    sectionReaders()[key] = read;
    return true;
}

std::string sceneNameProblem(const std::string& name) {
    if (name.empty()) return "a scene name is empty";
    // Tested ahead of the separators, which would also catch it, so that an absolute path gets its
    // own message.
    if (name.front() == '/') return "a scene name is a name in Scenes/, not an absolute path";
    if (name.find_first_of("/\\") != std::string::npos) return "a scene name holds no path separator";
    // rfind with position 0 tests only the start, so "..x" is refused while "a..b" passes.
    if (name == "." || name == ".." || name.rfind("..", 0) == 0)
        return "a scene name does not start with \"..\"";
    // A C string ends at the first NUL, so a name with one inside could open a different file from
    // the one it spells.
    if (name.find('\0') != std::string::npos) return "a scene name holds no NUL character";
    return {};
}

std::vector<LoadError> validateScenes(Context& engine) {
    std::vector<LoadError> errors;
    auto dir = engine.config().assetsDir / "Scenes";
    if (engine.sceneNames().empty())
        errors.push_back({"scenes.json", "$.scenes", "expected a list of at least one scene name, found none"});
    std::set<std::string> listed(engine.sceneNames().begin(), engine.sceneNames().end());
    for (std::size_t i = 0; i < engine.sceneNames().size(); ++i) {
        const std::string& name = engine.sceneNames()[i];
        // The name is judged before it is made into a path, so an unfit one never reaches the file
        // system.
        if (auto problem = sceneNameProblem(name); !problem.empty())
            errors.push_back(
                {"scenes.json", "$.scenes[" + std::to_string(i) + "]",
                 "expected the name of a scene file in Scenes/, found \"" + name + "\" (" + problem + ")"});
        else if (!std::filesystem::exists(engine.sceneFile(name)))
            errors.push_back({"scenes.json", "$.scenes[" + std::to_string(i) + "]",
                              "expected a scene with a file in Scenes/, found \"" + name + "\" (no " + name + ".json)"});
    }
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir))
        for (auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".json" && entry.path().filename() != "scenes.json")
                files.push_back(entry.path());
    // directory_iterator gives no fixed order; sorting keeps the error list the same from run to
    // run.
    std::sort(files.begin(), files.end());
    // Made once and shared by all files of this call, so a check can remember what it has read
    // from one scene to the next.
    std::vector<ValidateCheck> checks;
    for (auto make : validateCheckMakers()) checks.push_back(make());
    for (auto& file : files) {
        // A fresh scene for each file, so that objects and names from one cannot satisfy
        // references in another.
        Scene staging(&engine);
        auto fileErrors = loadSceneFile(file, staging, engine);
        errors.insert(errors.end(), fileErrors.begin(), fileErrors.end());
        if (fileErrors.empty())
            for (auto& check : checks) check(&staging, engine.config().assetsDir, file.filename().string(), errors);
        if (!listed.count(file.stem().string()))
            errors.push_back({file.filename().string(), "$", "expected the scene to be listed in scenes.json, found it missing"});
    }
    // The closing call has a null scene and an empty file name, so each check must allow for a
    // null scene.
    for (auto& check : checks) check(nullptr, engine.config().assetsDir, "", errors);
    return errors;
}

}  // namespace engine
