// StoreLock: the data folder's lock file (prefs.lock), held while a process saves the store.
//
// Saves from two processes on one folder (the window and a headless run share the default
// folder) take turns: each reads the file, lays its own changes over it and renames the new
// file in while holding the lock, so neither loses the other's writes. The lock is an
// advisory flock(2); the kernel drops it when its holder dies, so a killed save never
// leaves the folder locked.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace engine {

class StoreLock {
public:
    static constexpr const char* kFileName = "prefs.lock";

    // Takes the lock of `dataDir`, waiting at most `wait` for another holder to let go.
    StoreLock(const std::filesystem::path& dataDir, std::chrono::milliseconds wait);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock is not held, for the error line.
    const std::string& why() const { return why_; }

private:
    int fd_ = -1;
    std::string why_;
};

}  // namespace engine
