// The text font: the committed cut covers what the game shows; glyphs bake once into an
// atlas that grows when a frame's text does not fit. No GL context is needed for baking.
#include "engine/render/glFont.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

const std::filesystem::path kAssets = SPOTFAKE_SOURCE_ASSETS;

void textsOf(const nlohmann::json& value, std::set<std::string>& out) {
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            if (key == "text" && item.is_string())
                out.insert(item.get<std::string>());
            else
                textsOf(item, out);
        }
    } else if (value.is_array()) {
        for (auto& item : value) textsOf(item, out);
    }
}

TEST(GlFont, TheGamesFontHasEveryCharacterTheGameShows) {
    engine::GlFont font;
    std::string why;
    ASSERT_EQ(engine::GlFont::fontFile(kAssets), kAssets / "Fonts" / "ui.ttf");
    ASSERT_TRUE(font.load(engine::GlFont::fontFile(kAssets), why)) << why;
    std::set<std::string> texts{"0/5", "1/5", "2/5", "3/5", "4/5", "5/5"};  // the counter
    for (auto& entry : std::filesystem::directory_iterator(kAssets / "Scenes")) {
        std::ifstream in(entry.path());
        textsOf(nlohmann::json::parse(in), texts);
    }
    for (const std::string& text : texts)
        for (std::uint32_t cp : engine::decodeUtf8(text)) {
            if (cp == ' ') continue;
            EXPECT_TRUE(font.hasGlyph(cp)) << "U+" << std::hex << cp << " of \"" << text << "\"";
        }
    EXPECT_FALSE(font.hasGlyph(0x9593)) << "the cut holds only what the game shows";  // 間
}

TEST(GlFont, GlyphsBakeOnceAndAFullAtlasGrows) {
    engine::GlFont font;
    std::string why;
    ASSERT_TRUE(font.load(engine::GlFont::fontFile(kAssets), why)) << why;
    const int first = font.atlasSize();
    font.beginFrame();
    const engine::GlFont::Glyph* a = font.glyph('A', 40);
    ASSERT_NE(a, nullptr);
    std::size_t pending = font.pendingUploads();
    EXPECT_EQ(font.glyph('A', 40), a);
    EXPECT_EQ(font.pendingUploads(), pending) << "a glyph already baked uploads nothing";

    // More large glyphs than the first atlas holds: some do not fit this frame.
    auto bakeAll = [&] {
        int missing = 0;
        for (int size = 60; size < 120; size += 6)
            for (char c = 'A'; c <= 'Z'; ++c)
                if (!font.glyph(static_cast<std::uint32_t>(c), size)) ++missing;
        return missing;
    };
    EXPECT_GT(bakeAll(), 0);
    EXPECT_TRUE(font.full());
    while (font.full()) {
        font.beginFrame();
        bakeAll();
    }
    EXPECT_GT(font.atlasSize(), first);
    EXPECT_LE(font.atlasSize(), engine::GlFont::kMaxAtlasSize);
    EXPECT_EQ(bakeAll(), 0) << "every glyph fits the grown atlas";
    const engine::GlFont::Glyph* z = font.glyph('Z', 114);
    ASSERT_NE(z, nullptr);
    EXPECT_GT(z->u1, z->u0);
    EXPECT_LE(z->u1, 1.0f);
    EXPECT_LE(z->v1, 1.0f);
}

TEST(GlFont, AMissingOrBadFontFileSaysSo) {
    engine::GlFont font;
    std::string why;
    EXPECT_FALSE(font.load("/nonexistent/font.ttf", why));
    EXPECT_NE(why.find("cannot open font"), std::string::npos);
    EXPECT_FALSE(font.load(kAssets / "Scenes" / "scenes.json", why));
    EXPECT_NE(why.find("not a TrueType font"), std::string::npos);
    EXPECT_FALSE(font.loaded());
}

}  // namespace

// A damaged font file (or a directory where it should be) is refused with the file's name,
// and the font that was loaded before stays in use.
TEST(GlFont, ADamagedFontIsRefusedAndTheOneBeforeKept) {
    test::TempDir dir;
    std::ifstream in(kAssets / "Fonts" / "ui.ttf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::uint32_t past = static_cast<std::uint32_t>(bytes.size());
    // Every table's offset past the end of the file.
    const std::size_t tables = static_cast<unsigned char>(bytes[4]) << 8 | static_cast<unsigned char>(bytes[5]);
    for (std::size_t i = 0; i < tables; ++i)
        for (int k = 0; k < 4; ++k) bytes[12 + 16 * i + 8 + k] = static_cast<char>(past >> (24 - 8 * k));
    std::ofstream(dir.path / "bad.ttf", std::ios::binary) << bytes;
    std::filesystem::create_directories(dir.path / "dir.ttf");

    engine::GlFont font;
    std::string why;
    ASSERT_TRUE(font.load(kAssets / "Fonts" / "ui.ttf", why)) << why;
    for (const char* name : {"bad.ttf", "dir.ttf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(font.load(dir.path / name, why));
        EXPECT_NE(why.find(name), std::string::npos) << why;
        ASSERT_TRUE(font.loaded());
        EXPECT_NE(font.glyph('A', 24), nullptr) << "the font loaded before still draws";
    }
}
