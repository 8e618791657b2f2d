// PluginLibrary: a shared library of our own (libNAME.so, built with the game) loaded on first
// use, so the libraries only it needs (TLS, HTTP, SQLite) are neither loaded nor relocated
// when a run never uses them. It is looked for next to the running program, then in the
// build folder the program was built in (the tests' programs live one folder below it).
#pragma once

#include <string>

namespace engine {

class PluginLibrary {
public:
    // Loads libNAME.so; on failure handle() is null and why() tells what was tried.
    explicit PluginLibrary(const std::string& name);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& why() const { return why_; }
    // The address of an exported (extern "C") symbol; null, with why() set, when absent.
    void* symbol(const char* name);

private:
    void* handle_ = nullptr;
    std::string why_;
};

}  // namespace engine
