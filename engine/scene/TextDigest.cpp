#include "engine/scene/TextDigest.h"

#include <cstring>

namespace engine {

namespace {

std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Two lanes, each word mixed by multiplication and rotation with constants of their own (as
// fast non-cryptographic hashes do); a final avalanche spreads every bit over the result.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL, kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL, kPrime4 = 0x85EBCA77C2B2AE63ULL;

std::uint64_t avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

}  // namespace

TextDigest TextDigest::of(std::string_view text) {
    TextDigest d;
    d.size = text.size();
    std::uint64_t a = kPrime1 ^ d.size, b = kPrime4 + d.size;
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        a = rotl(a ^ (w * kPrime2), 31) * kPrime1;
        b = rotl(b + (w * kPrime3), 27) * kPrime4 + kPrime1;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, left);
    tail |= std::uint64_t{left} << 56;  // a tail of zero bytes differs from a shorter one
    a = rotl(a ^ (tail * kPrime2), 31) * kPrime1;
    b = rotl(b + (tail * kPrime3), 27) * kPrime4 + kPrime1;
    d.a = avalanche(a ^ rotl(b, 17));
    d.b = avalanche(b + rotl(a, 41));
    return d;
}

}  // namespace engine
