// FontCheck: the structure of a TrueType font, checked before the rasteriser sees it (the
// rasteriser trusts every offset and count it reads). Every table must lie inside the file,
// every offset and count the rasteriser follows (the character map, glyph locations, glyph
// outlines and their parts, metrics, kerning) inside its table, and composite glyphs must
// not nest in a loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct FontSummary {
    int numGlyphs = 0;
};

// False with `why` when the bytes are no TrueType font that can be drawn safely.
bool checkTrueType(const std::vector<std::uint8_t>& bytes, FontSummary& summary, std::string& why);

}  // namespace engine
