// Runs a piece of a test in a child process: under a file size limit (a full disk that
// takes part of a write and refuses the rest), or to be killed part-way.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace servicestest {

// Files of the child may grow to `limit` bytes: a write past it writes what fits and fails
// (EFBIG; SIGXFSZ is ignored). Returns the child's exit status (`body`'s result), or
// 128 + the signal that ended it.
inline int runWithFileLimit(rlim_t limit, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child: the disk has room again.
inline void liftFileLimit() {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &r);
}

}  // namespace servicestest
