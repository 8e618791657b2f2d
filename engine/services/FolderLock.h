// FolderLock: the services' lock of the data folder (services.lock), held while a process
// changes install.json or outbox.jsonl, so the window and a headless run on one folder take
// turns. An advisory flock(2): the kernel lets go when its holder dies. The wait is bounded,
// so a holder that is stopped (a debugger) costs a failed write that is tried again later,
// never a stuck frame.
#pragma once

#include <chrono>
#include <filesystem>

namespace engine {

class FolderLock {
public:
    static constexpr std::chrono::milliseconds kWait{200};

    explicit FolderLock(const std::filesystem::path& dataDir, std::chrono::milliseconds wait = kWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace engine
