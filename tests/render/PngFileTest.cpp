// PNG images: the size is read from the header and checked before a pixel is decoded, and
// every chunk is checked whole (what `validate` reads).
#include "engine/render/PngFile.h"
#include "support/PngBytes.h"

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kImages = std::filesystem::path(SPOTFAKE_SOURCE_ASSETS) / "Images";

void setSize(std::vector<std::uint8_t>& b, std::uint32_t w, std::uint32_t h) {
    for (int k = 0; k < 4; ++k) {
        b[16 + k] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
        b[20 + k] = static_cast<std::uint8_t>(h >> (24 - 8 * k));
    }
    test::fixPngChecksums(b);
}

// The header claims 16384x16384 over a small image's data: refused for its size, from the
// header, before the decoder (which would find the data short) is reached.
TEST(PngFile, AnImageTooLargeIsRefusedFromItsHeader) {
    auto bytes = test::readBytes(kImages / "home.png");
    engine::PngHeader header;
    std::string why;
    ASSERT_TRUE(engine::readPngHeader(bytes, header, why)) << why;
    EXPECT_LE(header.width, engine::kMaxImageSide);
    setSize(bytes, 16384, 16384);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_FALSE(engine::decodePng(bytes, w, h, rgba, why));
    EXPECT_EQ(why, "a PNG image of 16384x16384 pixels, larger than 1024 pixels a side");
    EXPECT_TRUE(rgba.empty());
    setSize(bytes, 1025, 1);
    EXPECT_FALSE(engine::decodePng(bytes, w, h, rgba, why));
    EXPECT_NE(why.find("1025x1"), std::string::npos) << why;
}

TEST(PngFile, DamagedChunksAreFound) {
    const auto original = test::readBytes(kImages / "home.png");
    std::string why;
    EXPECT_TRUE(engine::checkPngChunks(original, why)) << why;
    struct Case {
        const char* what;
        std::size_t flip;  // change this byte (0: drop the end chunk instead)
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", 0, "no end"},
        {"a byte of image data changed", 60, "checksum"},
        {"the signature changed", 1, "not a PNG file"},
        {"the header's size changed", 18, "checksum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = original;
        if (c.flip) bytes[c.flip] ^= 0x10;
        if (!c.flip) bytes.resize(bytes.size() - 12);  // the end chunk dropped
        EXPECT_FALSE(engine::checkPngChunks(bytes, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
