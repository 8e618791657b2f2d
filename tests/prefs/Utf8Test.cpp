// The UTF-8 check that guards the store's keys agrees with what a JSON file can hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "engine/prefs/Utf8.h"

namespace {

bool jsonCanHold(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

TEST(Utf8, WellFormedTextOnly) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"stage[1]", true},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", true},  // three-byte characters
        {"\xf0\x9f\x98\x80", true},                      // four bytes
        {"\xf4\x8f\xbf\xbf", true},                      // U+10FFFF, the last code point
        {"\xff\xfe", false},
        {"\x80", false},              // a continuation byte alone
        {"\xc0\xaf", false},          // overlong '/'
        {"\xe0\x80\xaf", false},      // overlong, three bytes
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xe6\x97", false},          // cut short
        {"a\xf5\x80\x80\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::isValidUtf8(c.text), c.valid) << engine::escapeForLog(c.text);
        EXPECT_EQ(jsonCanHold(c.text), c.valid) << engine::escapeForLog(c.text);
    }
    EXPECT_EQ(engine::escapeForLog("a\xff\xe6\x97\xa5\n"), "a\\xFF\xe6\x97\xa5\\x0A");
}

TEST(Utf8, AgreesWithTheJsonWriterOnRandomBytes) {
    std::mt19937 random(3);
    // Bytes drawn mostly from the lead and continuation ranges, where the edge cases are.
    const unsigned char pool[] = {'a',  0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1,
                                  0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (std::size_t n = random() % 6; n > 0; --n)
            text += static_cast<char>(pool[random() % std::size(pool)]);
        ASSERT_EQ(engine::isValidUtf8(text), jsonCanHold(text)) << engine::escapeForLog(text);
    }
}

}  // namespace
