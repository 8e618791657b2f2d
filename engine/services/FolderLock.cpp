/*
 * Takes an exclusive flock by polling until the deadline; callers learn the outcome from held().
 */
#include "engine/services/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace engine {

FolderLock::FolderLock(const std::filesystem::path& dataDir, std::chrono::milliseconds wait) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    fd_ = ::open((dataDir / "services.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        // Only a lock held elsewhere or an interrupting signal is worth another try. The deadline
        // is checked after an attempt, so a wait of zero still tries once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

FolderLock::~FolderLock() {
    // Closing the descriptor also releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
