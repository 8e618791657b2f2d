#include "engine/prefs/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace engine {

StoreLock::StoreLock(const std::filesystem::path& dataDir, std::chrono::milliseconds wait) {
    std::filesystem::path file = dataDir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        why_ = std::strerror(errno);
        return;
    }
    // Polled rather than blocking, so a holder that hangs costs a bounded wait, not the game.
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why_ = std::strerror(errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            why_ = "another process holds its lock " + file.string();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the file lets go of the lock
}

}  // namespace engine
