// The per-install token bucket: a burst goes through, then the install waits; others do not.
#include <gtest/gtest.h>

#include "collector/RateLimiter.h"

namespace {

using collector::RateLimiter;
using namespace std::chrono_literals;

TEST(RateLimiter, ABurstPassesThenTheInstallIsToldHowLongToWait) {
    RateLimiter limiter({2, 5});
    auto t = RateLimiter::Clock::time_point{} + 1h;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(limiter.take("a", t), 0) << i;
    EXPECT_EQ(limiter.take("a", t), 1);  // half a second to the next token: rounded up
    EXPECT_EQ(limiter.take("b", t), 0) << "another install has its own bucket";
    EXPECT_EQ(limiter.take("a", t + 499ms), 1);
    EXPECT_EQ(limiter.take("a", t + 500ms), 0);
    // A long pause refills up to the burst, never past it.
    auto later = t + 1h;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(limiter.take("a", later), 0) << i;
    EXPECT_GE(limiter.take("a", later), 1);
}

TEST(RateLimiter, ASlowRateWaitsWholeSeconds) {
    RateLimiter limiter({0.25, 1});
    auto t = RateLimiter::Clock::time_point{} + 1h;
    EXPECT_EQ(limiter.take("a", t), 0);
    EXPECT_EQ(limiter.take("a", t), 4);
    EXPECT_EQ(limiter.take("a", t + 3s), 1);
}

TEST(RateLimiter, InstallsThatWentQuietAreForgotten) {
    RateLimiter limiter({10, 10});
    auto t = RateLimiter::Clock::time_point{} + 1h;
    for (int i = 0; i < 5000; ++i) limiter.take("install-" + std::to_string(i), t);
    EXPECT_EQ(limiter.trackedInstalls(), 5000u);
    // An hour later every bucket is full again: the next sweep drops them.
    for (int i = 0; i < 5000; ++i) limiter.take("later-" + std::to_string(i), t + 1h);
    EXPECT_LT(limiter.trackedInstalls(), 6000u);
}

TEST(RateLimiter, ReadsRateAndBurst) {
    collector::RateLimit r;
    EXPECT_TRUE(collector::parseRateLimit("10", r));
    EXPECT_DOUBLE_EQ(r.perSecond, 10);
    EXPECT_DOUBLE_EQ(r.burst, 10);
    EXPECT_TRUE(collector::parseRateLimit("0.5:20", r));
    EXPECT_DOUBLE_EQ(r.perSecond, 0.5);
    EXPECT_DOUBLE_EQ(r.burst, 20);
    for (const char* bad : {"", "0", "-1", "x", "10:", ":5", "1e3", "10:0.5", "nan"})
        EXPECT_FALSE(collector::parseRateLimit(bad, r)) << bad;
}

}  // namespace
