// TextDigest: 128 bits that tell one text from another, to know a file read again for the
// very text read before without keeping that text (a scene file is a few hundred KB). Not
// for telling apart texts someone made to collide: it is no cryptographic hash.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

struct TextDigest {
    std::uint64_t size = 0, a = 0, b = 0;

    static TextDigest of(std::string_view text);
    bool operator==(const TextDigest&) const = default;
};

}  // namespace engine
