/*
 * Looks for a shared library in a short list of folders, loads it and hands out addresses from it.
 * The constructor does all the searching, so symbol() only works with the handle it left. Both put
 * their failure text in why_.
 */
#include "engine/services/PluginLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> pluginFolders() {
    std::vector<fs::path> folders;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) folders.push_back(exe.parent_path());
#ifdef SPOTFAKE_PLUGIN_DIR
    // Skipped when the program already runs from this folder, so a failure does not list the same
    // path twice.
    if (folders.empty() || folders[0] != fs::path(SPOTFAKE_PLUGIN_DIR)) folders.emplace_back(SPOTFAKE_PLUGIN_DIR);
#endif
    return folders;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& name) {
    const std::string file = "lib" + name + ".so";
    for (const fs::path& folder : pluginFolders()) {
        const fs::path path = folder / file;
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            why_ += (why_.empty() ? "" : "; ") + path.string() + ": no such file";
            continue;
        }
        // RTLD_NOW resolves functions here, so a missing one is a reported load failure, not a
        // crash at its first call.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            why_.clear();
            return;
        }
        const char* error = dlerror();
        why_ += (why_.empty() ? "" : "; ") + std::string(error ? error : path.string() + ": cannot be loaded");
    }
    if (why_.empty()) why_ = file + ": no folder to look in";
    why_ = "cannot load " + file + " (" + why_ + ")";
}

PluginLibrary::~PluginLibrary() = default;  // kept loaded: objects it made may outlive this

void* PluginLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    // Clears any older error, so the text read below belongs to this lookup.
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* error = dlerror();
        why_ = std::string("no ") + name + " in the plugin" + (error ? std::string(": ") + error : "");
    }
    return address;
}

}  // namespace engine
