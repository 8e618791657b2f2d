// TrueType fonts are checked before the rasteriser reads them: a table, glyph or character
// map that lies outside its bounds is refused with what was wrong.
#include "engine/render/FontCheck.h"
#include "support/AssetBytes.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const std::filesystem::path kFont = std::filesystem::path(SPOTFAKE_SOURCE_ASSETS) / "Fonts" / "ui.ttf";

// Font files store numbers high byte first. Each byte is widened before shifting because a plain
// byte promotes to int, where 0x80 or more shifted by 24 would not fit. Nothing checks bounds: at
// + 3 must be inside the buffer.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    // Shifts go 24, 16, 8, 0, so 0x7fffffff is written as 7f ff ff ff.
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
// The directory record of a table.
std::size_t record(const std::vector<std::uint8_t>& b, const char* tag) {
    // Records are 16 bytes each and start at byte 12, so the third is at 44.
    const std::size_t count = std::size_t{b[4]} << 8 | b[5];
    for (std::size_t i = 0; i < count; ++i)
        if (std::memcmp(&b[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the first record's place is returned to let the caller go on.
    ADD_FAILURE() << "no " << tag;
    return 12;
}
// Within a record the tag is at 0, the table's offset at 8 and its length at 12. The offset counts
// from the start of the file.
std::size_t tableAt(const std::vector<std::uint8_t>& b, const char* tag) { return be32(b, record(b, tag) + 8); }

TEST(FontCheck, TheGamesFontAndItsFallbacksPass) {
    std::vector<std::filesystem::path> fonts = {kFont};
    // System fonts are optional and checked only where installed, so coverage varies by machine;
    // the game's own font is required.
    for (const char* f : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
        if (std::filesystem::exists(f)) fonts.emplace_back(f);
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.string());
        engine::FontSummary summary;
        std::string why;
        EXPECT_TRUE(engine::checkTrueType(test::readBytes(f), summary, why)) << why;
        EXPECT_GT(summary.numGlyphs, 1);
    }
}

TEST(FontCheck, DamagedFontsAreRefused) {
    const auto original = test::readBytes(kFont);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    // Each edit hits one field and leaves the rest intact, so later checks are reached. The font
    // must contain every table named here, or the record lookup itself fails. Renaming cmap to
    // cmaq hides the table without moving any bytes.
    const Case cases[] = {
        {"seven bytes", [](auto& b) { b.resize(7); }, "too short for a font"},
        {"a table's offset past the end of the file",
         [](auto& b) { put32(b, record(b, "glyf") + 8, static_cast<std::uint32_t>(b.size())); },
         "the glyf table lies past the end of the file"},
        {"a table's length past the end of the file",
         [](auto& b) { put32(b, record(b, "GPOS") + 12, 0x7fffffff); }, "the GPOS table lies past the end"},
        {"no character map", [](auto& b) { std::memcpy(&b[record(b, "cmap")], "cmaq", 4); }, "no cmap table"},
        {"a character map subtable past its table",
         [](auto& b) { put32(b, tableAt(b, "cmap") + 8, 0x10000); }, "a cmap subtable lies past"},
        {"a glyph's location past the glyf table",
         [](auto& b) { put16(b, tableAt(b, "loca") + 4, 0xfff0); }, "lies past the glyf table"},
        {"units per em of zero", [](auto& b) { put16(b, tableAt(b, "head") + 18, 0); }, "units per em"},
        {"more glyphs than the loca table holds", [](auto& b) { put16(b, tableAt(b, "maxp") + 4, 0xffff); },
         "too short for its glyphs"},
        {"a kerning lookup past its table", [](auto& b) { put16(b, tableAt(b, "GPOS") + 8, 0xfff0); },
         "GPOS lookup list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case keeps one case's damage out of the next.
        auto bytes = original;
        c.spoil(bytes);
        engine::FontSummary summary;
        std::string why;
        EXPECT_FALSE(engine::checkTrueType(bytes, summary, why));
        // Matching the reason proves that the intended check refused the font, not an earlier one
        // that happened to trip.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
