/*
 * Walks text one UTF-8 character at a time. Both public functions rest on one helper that measures
 * the character at a position: validation stops at the first position where it finds none, while
 * escaping writes that byte as hex and goes on.
 */
#include "engine/prefs/Utf8.h"

#include <cstdio>

namespace engine {

namespace {

// The length of the well-formed character starting at text[i], or 0 if none starts there.
std::size_t characterLength(const std::string& text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        // E0 9F BF would spell U+07FF, which fits in two bytes; likewise ED A0 80 would be the
        // surrogate U+D800.
        if (b == 0xE0) lo = 0xA0;  // overlong
        if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) lo = 0x90;  // overlong
        if (b == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end on a cut-off
    // character.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

bool isValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = characterLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string escapeForLog(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = characterLength(text, i);
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (n == 0 || b < 0x20 || b == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
            // Only one byte is skipped, so a good character right after a broken one survives: E2
            // 82 41 becomes \xE2\x82A.
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace engine
