// What the collector's tests share: a `spotfake collect` process (started, killed with
// SIGKILL, started again on the same data), a poster that speaks the wire format, and a
// builder of batches.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace test {

// The generator is seeded once per thread, so ids differ between calls and between runs; no test
// may count on a particular one. 16 divides the generator's range evenly, so each digit is equally
// likely.
inline std::string randomHex(std::size_t digits) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < digits; ++i) s += hex[random() % 16];
    return s;
}

// One install of the game, making records the way the client does: seq counts up.
struct FakeInstall {
    std::string install = randomHex(32);
    std::string session = randomHex(32);
    std::string platform = "desktop";
    std::int64_t seq = 0;

    // With the defaults, two events of one install carry the same time and scene, and seq is what
    // tells them apart.
    nlohmann::ordered_json event(const std::string& name, const std::string& scene = "F_Stage1(Test)",
                                 const std::string& time = "2026-12-25T22:35:38.123Z") {
        nlohmann::ordered_json r;
        r["type"] = "event";
        r["name"] = name;
        common(r, scene, time);
        return r;
    }
    nlohmann::ordered_json attribution(const std::string& campaign, bool firstOpen = true) {
        nlohmann::ordered_json r;
        r["type"] = "attribution";
        common(r, "Start", "2026-12-25T22:35:30.000Z");
        r["key_tag"] = "0a1b2c3d";
        r["store"] = "GooglePlay";
        r["first_open"] = firstOpen;
        // No campaign means no source either, as for an install that came without a link.
        r["utm_source"] = campaign.empty() ? "" : "ads";
        r["utm_medium"] = "";
        r["utm_campaign"] = campaign;
        return r;
    }
    // The one place where seq advances, so the order of calls is the order of the numbers: the
    // first record gets 0, the next 1. A copied record keeps its seq, which is how tests send the
    // same record twice.
    void common(nlohmann::ordered_json& r, const std::string& scene, const std::string& time) {
        r["time"] = time;
        r["seq"] = seq++;
        r["install_id"] = install;
        r["session_id"] = session;
        r["platform"] = platform;
        r["version"] = "test-1";
        r["scene"] = scene;
        r["scene_time"] = 4.017;
    }
};

// The default id is drawn anew on each call, so the same records passed twice make two batches
// with different ids. To repeat a batch, keep the result and send it again.
inline nlohmann::ordered_json batchOf(std::vector<nlohmann::ordered_json> records,
                                      std::string id = randomHex(32)) {
    nlohmann::ordered_json b;
    b["batch_id"] = id;
    b["game"] = "spotfake";
    b["records"] = std::move(records);
    return b;
}

struct Answer {
    int status = 0;  // 0: no answer
    std::string body;
    std::string retryAfter;
};

// Each call opens its own client, so nothing is carried over when the collector is restarted
// between two posts. An empty token leaves the Authorization header out altogether. A failed
// connection or a timeout gives status 0, which a retry loop can treat like any other refusal.
inline Answer post(int port, const std::string& body, const std::string& token,
                   const std::string& contentType = "application/json") {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = c.Post("/v1/batch", headers, body, contentType.c_str());
    if (!res) return {};
    return {res->status, res->body, res->get_header_value("Retry-After")};
}

inline Answer get(int port, const std::string& path) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(30, 0);
    auto res = c.Get(path.c_str());
    if (!res) return {};
    return {res->status, res->body, ""};
}

// `spotfake collect ARGS...` as a child process; its standard error is kept in a file.
class CollectorProcess {
public:
    explicit CollectorProcess(std::vector<std::string> args, std::vector<std::string> env = {})
        : args_(std::move(args)), env_(std::move(env)) {}
    // A test that stops early at a failed ASSERT still leaves no child behind; after an earlier
    // kill this does nothing.
    ~CollectorProcess() { kill(SIGKILL); }

    // Starts it and waits (bounded) for its "listening" line; the port, or -1.
    int start(const std::string& stderrFile) {
        int out[2];
        if (::pipe(out) != 0) return -1;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            // Append mode keeps the output of an earlier process when a test starts a second one
            // on the same file.
            int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(out[0]);
            // putenv keeps the pointer rather than a copy, so the strings must stay alive until
            // execv; env_ in the child's copy of this object does.
            for (auto& e : env_) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            std::string binary = SPOTFAKE_BINARY, command = "collect";
            argv.push_back(binary.data());
            argv.push_back(command.data());
            for (auto& a : args_) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Reads until the first newline, so the port is not cut off when the line arrives in
        // pieces. The 200 ms poll lets the deadline be checked even while the child is silent.
        while (std::chrono::steady_clock::now() < deadline && text.find('\n') == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buffer[256];
            ssize_t n = ::read(out[0], buffer, sizeof buffer);
            // Zero means the child closed its output, usually by exiting. That is seen at once
            // only because the parent closed its own write end above.
            if (n <= 0) break;
            text.append(buffer, std::size_t(n));
        }
        ::close(out[0]);
        auto at = text.find("127.0.0.1:");
        // The child may still be running here; pid_ keeps it, so kill or the destructor reaps it.
        if (at == std::string::npos) return -1;
        port_ = std::atoi(text.c_str() + at + 10);
        return port_;
    }
    // Sends the signal and reaps the process; its exit status (or -signal).
    int kill(int signal) {
        // The guard matters beyond saving a call: a pid of -1 would send the signal to every
        // process the user may signal, and 0 to the test's own group.
        if (pid_ <= 0) return 0;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once reaped, the number may be given to another process, so it must not be signalled
        // again.
        pid_ = -1;
        // A normal exit gives its code, 0 or more; death by SIGKILL gives -9.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    int port() const { return port_; }

private:
    std::vector<std::string> args_, env_;
    pid_t pid_ = -1;
    int port_ = -1;
};

// Runs a shell command; its standard output.
inline std::string capture(const std::string& command, int* status = nullptr) {
    // The command goes through a shell, so callers quote their paths. Standard error is not
    // captured unless the command redirects it. If popen fails, the output is empty and status is
    // left as the caller set it.
    std::string output;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) output.append(buffer, n);
    int s = ::pclose(p);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return output;
}

// Runs the same binary a second time with --export, so it reads what is in the store, not what a
// running collector holds in memory. A line that is not JSON throws and fails the test.
inline std::vector<nlohmann::json> exportLines(const std::string& storeArgs) {
    std::vector<nlohmann::json> lines;
    std::string out = capture(std::string(SPOTFAKE_BINARY) + " collect " + storeArgs + " --export");
    std::size_t at = 0;
    while (at < out.size()) {
        auto end = out.find('\n', at);
        // A last line without a newline still counts, and empty lines are skipped: "a\n\nb" is cut
        // into "a" and "b".
        if (end == std::string::npos) end = out.size();
        if (end > at) lines.push_back(nlohmann::json::parse(out.substr(at, end - at)));
        at = end + 1;
    }
    return lines;
}

}  // namespace test
