// Prefs: the persistent key -> signed 32-bit integer store (prefs.json in the data folder).
//
// Reads take a default; writes that change nothing cost nothing; a changed value reaches
// the disk at the next explicit save(), at flush() (scene load, quit, end of a headless
// run), or within one second through tick(). Saves are atomic: a temporary file is
// written, flushed to disk and renamed over the old one. A corrupt or unreadable file is
// moved aside (never deleted) with one error line, and the store starts from defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace engine {

class Prefs {
public:
    using ErrorSink = std::function<void(const std::string&)>;
    static constexpr double kMaxUnsavedSeconds = 1.0;

    // An empty dataDir keeps the store in memory only (unit tests).
    explicit Prefs(std::filesystem::path dataDir = {}, ErrorSink onError = {});

    std::int32_t getInt(const std::string& key, std::int32_t defaultValue = 0) const;
    void setInt(const std::string& key, std::int32_t value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    const std::map<std::string, std::int32_t>& values() const { return values_; }

    // Writes the store now if anything changed since the last write. Returns false (and
    // writes an error line) when the disk refused it; the values stay in memory.
    bool save();
    bool flush() { return save(); }
    // Called every frame with the run's clock: saves once a change is a second old.
    void tick(double now);

    bool dirty() const { return dirty_; }
    int diskWrites() const { return diskWrites_; }
    std::filesystem::path file() const;
    // Where the last corrupt file was moved, if any (for tests and the error line).
    const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    void load();

    std::filesystem::path dataDir_;
    ErrorSink onError_;
    std::map<std::string, std::int32_t> values_;
    bool dirty_ = false;
    double dirtySince_ = -1;
    double lastTick_ = 0;
    int diskWrites_ = 0;
    std::filesystem::path movedAside_;
};

// The data folder: `override` if given, else $XDG_DATA_HOME/spotfake, else
// ~/.local/share/spotfake.
std::filesystem::path defaultDataDir(const std::filesystem::path& override = {});

}  // namespace engine
