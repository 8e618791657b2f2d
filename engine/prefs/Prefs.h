// Prefs: the persistent key -> signed 32-bit integer store (prefs.json in the data folder).
//
// Reads take a default; writes that change nothing cost nothing; a changed value reaches
// the disk at the next explicit save(), at flush() (scene load, quit, end of a headless
// run), or within one second through tick(). Saves are atomic (StoreFile) and take the
// folder's lock (StoreLock): a save lays this process's changes over what is on disk, so
// two processes sharing a folder keep each other's writes.
//
// Nothing here throws and nothing is lost quietly:
// - a file that is not a JSON object is moved aside (never deleted) with one error line,
//   and the store starts from defaults;
// - a value that is not a 32-bit integer costs only its key, which reads as not set, with
//   one error line naming it;
// - a key that is not valid UTF-8 is refused with one error line and not stored;
// - a failed save writes one error line (again only when the reason changes), keeps the
//   values in memory and is tried again a second later.
#pragma once

#include "engine/prefs/StoreFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace engine {

class Prefs {
public:
    using ErrorSink = std::function<void(const std::string&)>;
    static constexpr double kMaxUnsavedSeconds = 1.0;
    // How long a save waits for another process's save (a few milliseconds when healthy)
    // before it gives up and tries again a second later: a stuck holder costs the frame
    // loop a short stall, not a frozen game.
    static constexpr std::chrono::milliseconds kLockWait{250};
    // At exit there is no second later: a save waits this long for the lock (a stopped
    // process, a debugger, a slow save elsewhere) before what could not be saved is named.
    static constexpr std::chrono::milliseconds kExitLockWait{5000};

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
    // The last save of a process: waits up to `lockWait` for another holder of the lock,
    // and when the store still cannot be saved writes one error line naming every change
    // that is lost (then gives them up: nothing is tried again).
    bool flushAtExit(std::chrono::milliseconds lockWait = kExitLockWait);
    // Called every frame with the run's clock: saves once a change is a second old.
    void tick(double now);

    bool dirty() const { return dirty_; }
    int diskWrites() const { return diskWrites_; }
    std::filesystem::path file() const;
    // Where the last corrupt file was moved, if any (for tests and the error line).
    const std::filesystem::path& movedAside() const { return movedAside_; }
    // A short sentence for the player, said once a run for each: the first time progress
    // could not be saved, and when a damaged store was set aside. "" when there is nothing
    // new; taking it clears it. The log line stays the one with the detail.
    std::string takeNotice();
    static constexpr const char* kNotSavedNotice =
        "Progress cannot be saved on this device for now. It is kept while the game runs.";
    static constexpr const char* kSetAsideNotice =
        "Saved progress was damaged, so it was set aside and the game starts afresh.";

private:
    void load();
    bool save(std::chrono::milliseconds lockWait);
    bool writeToDisk(std::chrono::milliseconds lockWait, std::string& why);
    // A file that is not a JSON object: moved aside, with one error line. False, with `why`
    // set, when it could not be moved.
    bool setAside(const std::string& problem, std::string& why);
    void reportSaveFailure(const std::string& text);
    void error(const std::string& text) const;

    std::filesystem::path dataDir_;
    ErrorSink onError_;
    std::map<std::string, std::int32_t> values_;
    // Keys this process changed since its last save: what a save lays over the disk's file.
    std::set<std::string> changed_;
    std::set<std::string> refusedKeys_;
    bool dirty_ = false;
    double dirtySince_ = -1;
    double lastTick_ = 0;
    int diskWrites_ = 0;
    std::string lastSaveFailure_;
    std::filesystem::path movedAside_;
    std::string notice_;
    bool toldNotSaved_ = false, toldSetAside_ = false;
};

// The data folder: `override` if given, else $XDG_DATA_HOME/spotfake, else
// ~/.local/share/spotfake.
std::filesystem::path defaultDataDir(const std::filesystem::path& override = {});

}  // namespace engine
