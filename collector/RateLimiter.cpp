/*
 * Grants or refuses one token at a time from a bucket kept per id, with the table behind one
 * mutex, and parses the setting that sizes the buckets. Refill is worked out from elapsed time
 * whenever a bucket is looked at, so no timer runs.
 */
#include "collector/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace collector {

double RateLimiter::refilled(const Bucket& b, Clock::time_point now) const {
    // `now` can be read before the lock is taken and so lie before `b.at`; the clamp keeps that
    // from draining tokens.
    double seconds = std::chrono::duration<double>(now - b.at).count();
    return std::min(limit_.burst, b.tokens + std::max(0.0, seconds) * limit_.perSecond);
}

int RateLimiter::take(const std::string& installId, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, fresh] = buckets_.try_emplace(installId, Bucket{limit_.burst, now});
    Bucket& b = it->second;
    b.tokens = refilled(b, now);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        if (fresh && buckets_.size() >= sweepAt_) forgetFullBuckets(now);
        return 0;
    }
    // With half a token left at 0.25 a second, 0.5 / 0.25 gives 2 seconds.
    return std::max(1, int(std::ceil((1 - b.tokens) / limit_.perSecond)));
}

// The caller holds the mutex. A full bucket acts just like a new one, so erasing it changes no
// answer.
void RateLimiter::forgetFullBuckets(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();)
        it = refilled(it->second, now) >= limit_.burst ? buckets_.erase(it) : std::next(it);
    // Sweep again when the table has doubled from what stayed.
    sweepAt_ = std::max<std::size_t>(4096, buckets_.size() * 2);
}

std::size_t RateLimiter::trackedInstalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buckets_.size();
}

bool parseRateLimit(const std::string& text, RateLimit& out) {
    auto number = [](const std::string& s, double& v) {
        // Keeps out signs, exponents and "inf", which strtod would accept.
        if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return false;
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        return end == s.c_str() + s.size() && std::isfinite(v) && v > 0 && v <= 1e6;
    };
    auto colon = text.find(':');
    RateLimit r;
    if (!number(text.substr(0, colon), r.perSecond)) return false;
    // "0.5" gets a burst of 1, since a smaller bucket could never hold a whole token.
    r.burst = std::max(1.0, r.perSecond);
    if (colon != std::string::npos && !number(text.substr(colon + 1), r.burst)) return false;
    if (r.burst < 1) return false;
    out = r;
    return true;
}

}  // namespace collector
