/*
 * Finds images and a font that could not be drawn and adds an error for each. A check registered
 * during static initialisation is the way in: called with a scene, it gathers the image names from
 * the object tree and runs each new one through name check, reading and decoding; called without a
 * scene, it checks the font. The set of names already checked is shared between those calls.
 */
#include "engine/render/AssetCheck.h"

#include "engine/core/AssetFile.h"
#include "engine/core/Scene.h"
#include "engine/render/FontCheck.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderers.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Controls.h"

#include <functional>
#include <memory>

namespace engine {

// Judges the name alone, without touching the disk. Whole path parts are compared, so "a..b.png"
// passes, while "Icons/../x.png" is refused even though it would stay inside the folder.
std::string imageNameProblem(const std::string& name) {
    std::filesystem::path relative(name);
    if (relative.is_absolute() || relative.has_root_name()) return "not a path inside the assets folder";
    for (const auto& part : relative)
        if (part == "..") return "not a path inside the assets folder";
    return {};
}

std::vector<std::pair<std::string, std::string>> imagesOf(const Scene& scene) {
    std::vector<std::pair<std::string, std::string>> found;
    std::set<std::string> seen;
    // A std::function rather than a plain lambda, because it calls itself for the children.
    std::function<void(const GameObject&, const std::string&)> visit = [&](const GameObject& o, const std::string& path) {
        const std::string here = path.empty() ? o.name() : path + "/" + o.name();
        for (const auto& c : o.components()) {
            const std::string* sprite = nullptr;
            const char* type = nullptr;
            if (auto* image = dynamic_cast<const Image*>(c.get())) sprite = &image->sprite, type = "Image";
            if (auto* renderer = dynamic_cast<const SpriteRenderer*>(c.get())) sprite = &renderer->sprite, type = "SpriteRenderer";
            // Only the first place that uses an image is kept, so an error names that one and not
            // the later users.
            if (sprite && !sprite->empty() && seen.insert(*sprite).second)
                found.emplace_back(*sprite, here + ": " + type + ".sprite");
        }
        for (const Transform* child : o.transform().children()) visit(child->gameObject(), here);
    };
    // Scene objects are visited before templates, so an image used by both is reported at its
    // place in the scene.
    for (const GameObject* root : scene.roots()) visit(*root, "");
    for (const auto& t : scene.templates()) visit(*t, "");
    return found;
}

void checkSceneImages(const Scene& scene, const std::filesystem::path& assetsDir, const std::string& fileName,
                      std::set<std::string>& checked, std::vector<LoadError>& errors) {
    for (const auto& [name, where] : imagesOf(scene)) {
        // The name is noted before the result is known, so a bad image shared by two scenes gives
        // one error, under the file name of the first.
        if (!checked.insert(name).second) continue;
        std::string why = imageNameProblem(name);
        std::vector<std::uint8_t> bytes;
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        // Each step runs only if the one before succeeded, so a name leading out of the folder is
        // never opened. The decoded pixels are dropped; only success matters.
        if (why.empty() && readAssetFile(assetsDir / name, kMaxImageFileBytes, bytes, why) &&
            checkPngChunks(bytes, why) && decodePng(bytes, w, h, rgba, why))
            continue;
        errors.push_back({fileName, "$",
                          "expected an image that can be drawn for " + where + ", found \"" + name + "\" (" + why + ")"});
    }
}

namespace {

// validate's check of each scene's images (each read once for all scenes) and, at the end,
// of the game's font.
[[maybe_unused]] const bool assetsChecked = registerValidateCheck([] {
    // Held by shared_ptr so that the set outlives this function and copies of the returned check
    // still use the same one.
    auto checked = std::make_shared<std::set<std::string>>();
    return ValidateCheck([checked](const Scene* scene, const std::filesystem::path& assetsDir,
                                   const std::string& fileName, std::vector<LoadError>& errors) {
        // A null scene stands for the call that checks the font.
        if (scene)
            checkSceneImages(*scene, assetsDir, fileName, *checked, errors);
        else
            checkGameFont(assetsDir, errors);
    });
});

}  // namespace

void checkGameFont(const std::filesystem::path& assetsDir, std::vector<LoadError>& errors) {
    const std::filesystem::path file = assetsDir / "Fonts" / "ui.ttf";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;  // the system font serves
    std::vector<std::uint8_t> bytes;
    std::string why;
    FontSummary summary;
    if (readAssetFile(file, kMaxFontFileBytes, bytes, why) && checkTrueType(bytes, summary, why)) return;
    // The error carries the font's own path as its file name, since it belongs to no scene.
    errors.push_back({"Fonts/ui.ttf", "$", "expected a TrueType font that can be drawn, found one that cannot (" + why + ")"});
}

}  // namespace engine
