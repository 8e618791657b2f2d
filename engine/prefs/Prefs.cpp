/*
 * Integer preferences live in values_ and are saved to a JSON file shared with other processes.
 * setInt() only changes memory and notes the key in changed_; tick() saves once a change has
 * waited long enough, and flushAtExit() makes the last attempt. Each write takes the store lock,
 * rereads the file and lays the changed keys over it. An unreadable file is moved aside, not
 * overwritten, and problems go to the error sink, some also to a notice for the player.
 */
#include "engine/prefs/Prefs.h"

#include <utility>

#include "engine/prefs/StoreLock.h"
#include "engine/prefs/Utf8.h"

#include <cstdlib>
#include <exception>

namespace engine {

namespace fs = std::filesystem;

namespace {

const char* problemOf(StoreRead::Status status) {
    return status == StoreRead::Status::Unreadable ? "it cannot be read" : "it is not a JSON object";
}

bool isBad(StoreRead::Status status) {
    return status == StoreRead::Status::Unreadable || status == StoreRead::Status::NotAnObject;
}

}  // namespace

fs::path defaultDataDir(const fs::path& override) {
    if (!override.empty()) return override;
    // Variables that are set but empty count as unset. With only HOME=/home/u the result is
    // /home/u/.local/share/spotfake.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "spotfake";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "spotfake";
    return fs::path(".spotfake");
}

Prefs::Prefs(fs::path dataDir, ErrorSink onError) : dataDir_(std::move(dataDir)), onError_(std::move(onError)) {
    try {
        load();
    } catch (const std::exception& e) {
        error("could not load the preference store " + file().string() + ": " + e.what() +
              "; started from defaults");
    }
}

// An empty data folder gives an empty path and a store kept in memory only; load() and save() then
// skip the disk.
fs::path Prefs::file() const { return dataDir_.empty() ? fs::path() : dataDir_ / "prefs.json"; }

void Prefs::error(const std::string& text) const {
    if (onError_) onError_(text);
}

void Prefs::load() {
    if (dataDir_.empty()) return;
    StoreRead read = readStoreFile(file());
    if (isBad(read.status)) {
        // Look again holding the lock: another process may be renaming a good file in.
        StoreLock lock(dataDir_, kLockWait);
        read = readStoreFile(file());
        std::string why;
        if (isBad(read.status) && !setAside(problemOf(read.status), why))
            error("preference store " + file().string() + " is unreadable (" + problemOf(read.status) +
                  "); it could not be moved aside (" + why + ") and started from defaults");
        // Without a readable object values_ stays empty, so getInt() answers with the caller's
        // defaults.
        if (read.status != StoreRead::Status::Object) return;
    }
    values_ = std::move(read.values);
    for (auto& [key, count] : read.repeatedKeys)
        error("preference store " + file().string() + ": the key \"" + escapeForLog(key) + "\" is given " +
              std::to_string(count) + " times; the last of them is read" +
              (values_.count(key) ? " (" + std::to_string(values_.at(key)) + ")" : ""));
    for (auto& [key, value] : read.badValues)
        error("preference store " + file().string() + ": the value of \"" + escapeForLog(key) +
              "\" is not a 32-bit integer (found " + escapeForLog(value) + "); the key reads as not set");
}

bool Prefs::setAside(const std::string& problem, std::string& why) {
    fs::path aside = moveAside(file(), why);
    if (aside.empty()) return false;
    movedAside_ = aside;
    // Each file moved aside is logged, but the player's notice is set only the first time.
    if (!toldSetAside_) {
        toldSetAside_ = true;
        notice_ = kSetAsideNotice;
    }
    error("preference store " + file().string() + " is unreadable (" + problem + "); moved it to " +
          aside.string() + " and started from defaults");
    return true;
}

std::int32_t Prefs::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Prefs::setInt(const std::string& key, std::int32_t value) {
    if (!isValidUtf8(key)) {
        // The file is JSON and could not hold it; refused here, once per key, rather than
        // failing every later save.
        if (refusedKeys_.insert(key).second)
            error("preference key \"" + escapeForLog(key) + "\" is not valid UTF-8; it was not stored");
        return;
    }
    auto it = values_.find(key);
    // Setting the value a key already has causes no disk write.
    if (it != values_.end() && it->second == value) return;
    values_[key] = value;
    changed_.insert(key);
    if (!dirty_) {
        dirty_ = true;
        // The wait counts from the first unsaved change, so a steady stream of changes cannot put
        // the save off forever. There is no clock here, hence the time of the last tick.
        dirtySince_ = lastTick_;
    }
}

bool Prefs::save() { return save(kLockWait); }

bool Prefs::flushAtExit(std::chrono::milliseconds lockWait) {
    if (save(lockWait)) return true;
    std::string lost;
    for (const std::string& key : changed_)
        lost += (lost.empty() ? "" : ", ") + ("\"" + escapeForLog(key) + "\"=" + std::to_string(values_.at(key)));
    error("the preference store " + file().string() + " could not be saved before exit; lost: " + lost);
    // The changes are given up once reported, so a later save() finds nothing to do and returns
    // true. The values stay readable in memory.
    dirty_ = false;
    changed_.clear();
    return false;
}

bool Prefs::save(std::chrono::milliseconds lockWait) {
    if (!dirty_) return true;
    if (dataDir_.empty()) {
        dirty_ = false;
        changed_.clear();
        return true;
    }
    std::string why;
    bool written = false;
    // An exception while writing becomes an ordinary failed save, with its text as the reason.
    try {
        written = writeToDisk(lockWait, why);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "an unknown failure";
    }
    // On failure dirty_ and changed_ stay as they are, so the retry writes the same keys.
    if (!written) {
        reportSaveFailure("could not save the preference store " + file().string() + ": " + why);
        dirtySince_ = lastTick_;  // try again a second later
        return false;
    }
    ++diskWrites_;
    dirty_ = false;
    changed_.clear();
    // Forgetting the last failure lets the same text be reported again if saving breaks after this
    // success.
    lastSaveFailure_.clear();
    return true;
}

bool Prefs::writeToDisk(std::chrono::milliseconds lockWait, std::string& why) {
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    // Held until the function returns, so reading, merging and writing happen as one step for
    // processes that take the same lock.
    StoreLock lock(dataDir_, lockWait);
    if (!lock.held()) {
        why = lock.why();
        return false;
    }
    // What is on disk now, with this process's changes laid over it: another process's
    // writes since this one loaded are kept.
    StoreRead disk = readStoreFile(file());
    StoreValues merged;
    if (disk.status == StoreRead::Status::Object) {
        merged = std::move(disk.values);
    } else {
        // With no usable file on disk the whole of values_ is written; changed_ alone would lose
        // the keys loaded earlier and not touched since.
        merged = values_;
        // A file that went bad while the game ran is kept too, never written over.
        std::string moveWhy;
        if (isBad(disk.status) && !setAside(problemOf(disk.status), moveWhy)) {
            why = "it holds an unreadable file that could not be moved aside (" + moveWhy + ")";
            return false;
        }
    }
    // If the disk has a=1, b=5 and memory has a=2, b=3 with only a changed, the file gets a=2,
    // b=5. values_ does not take over the disk's b.
    for (const std::string& key : changed_) merged[key] = values_.at(key);
    removeStaleTemporaries(file());
    return writeStoreFile(file(), merged, why);
}

void Prefs::reportSaveFailure(const std::string& text) {
    // A folder that stays unwritable is said once, not at every retry.
    if (text == lastSaveFailure_) return;
    lastSaveFailure_ = text;
    error(text);
    if (!toldNotSaved_) {
        toldNotSaved_ = true;
        notice_ = kNotSavedNotice;
    }
}

// Hands the notice over once and empties it. A newer notice replaces one not yet taken.
std::string Prefs::takeNotice() { return std::exchange(notice_, std::string()); }

void Prefs::tick(double now) {
    // Set before saving, because a failed save() restarts its wait from lastTick_.
    lastTick_ = now;
    if (dirty_ && now - dirtySince_ >= kMaxUnsavedSeconds) save();
}

}  // namespace engine
