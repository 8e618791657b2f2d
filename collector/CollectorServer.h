// The collector's HTTP side: POST /v1/batch (token, size and schema checks, a rate limit per
// install, then the store), GET /healthz, and the report (GET /, /report.json, /chart.js).
// Every request is answered on its own; a bad one never stops the server.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "collector/BatchWriter.h"
#include "collector/EventStore.h"
#include "collector/RateLimiter.h"

namespace httplib {
class Server;
}

namespace collector {

struct CollectorOptions {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0: any free port
    std::string token;
    RateLimit rateLimit;
    std::filesystem::path chartJs = "/usr/share/javascript/chart.js/chart.min.js";
    int threads = 64;
};

class CollectorServer {
public:
    using LogLine = std::function<void(const std::string&)>;
    CollectorServer(EventStore& store, CollectorOptions options, LogLine log);
    ~CollectorServer();

    // Binds the port; the port bound, or -1 with the reason in `error`.
    int bind(std::string& error);
    // Serves until stop(); false when the server could not run.
    bool serve();
    void stop();

private:
    void routes();
    std::unique_ptr<httplib::Server> http_;
    EventStore& store_;
    CollectorOptions options_;
    LogLine log_;
    RateLimiter limiter_;
    // A client that keeps sending bad batches gets its answers, not a line each in the log.
    RateLimiter refusalLines_{{10, 20}};
    std::atomic<long> refusalsNotLogged_{0};
    BatchWriter writer_;
    int listenSocket_ = -1;
};

// True when the header is "Bearer TOKEN" for this token; compares in constant time.
bool bearerMatches(const std::string& header, const std::string& token);

}  // namespace collector
