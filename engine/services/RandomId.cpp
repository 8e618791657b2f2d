/*
 * Takes four 32-bit words from std::random_device and writes each as eight hex digits, the lowest
 * four bits first.
 */
#include "engine/services/RandomId.h"

#include <random>

namespace engine {

std::string randomId() {
    static const char* const kHex = "0123456789abcdef";
    std::random_device source;
    std::string id;
    id.reserve(32);
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = source();
        for (int i = 0; i < 8; ++i, bits >>= 4) id.push_back(kHex[bits & 0xf]);
    }
    return id;
}

}  // namespace engine
