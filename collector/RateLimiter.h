// A token bucket per install: each batch takes one token; tokens come back at `perSecond` up
// to `burst`. An install out of tokens is told how many whole seconds to wait (Retry-After).
// Buckets that have filled up again are forgotten, so the table stays small however many
// installs come and go.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace collector {

struct RateLimit {
    double perSecond = 10;
    double burst = 60;
};

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(RateLimit limit) : limit_(limit) {}

    // 0 when the install may go on (a token taken), else the seconds to wait (1 or more).
    int take(const std::string& installId, Clock::time_point now = Clock::now());
    std::size_t trackedInstalls() const;

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    double refilled(const Bucket& b, Clock::time_point now) const;
    void forgetFullBuckets(Clock::time_point now);

    RateLimit limit_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t sweepAt_ = 4096;
};

// "10" or "10:60": batches per second and burst; false for anything else.
bool parseRateLimit(const std::string& text, RateLimit& out);

}  // namespace collector
