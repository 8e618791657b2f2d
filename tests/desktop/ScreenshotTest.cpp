// Screenshots written a strip at a time: every pixel comes back as it was given, whatever
// the image's size against a strip, and a failure leaves no file behind.
#include "engine/platform/sdlScreenshot.h"
#include "engine/render/PngFile.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A picture that every PNG filter sees differently: gradients, noise and flat runs.
std::vector<std::uint8_t> picture(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    std::uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            state = state * 1664525u + 1013904223u;
            p[0] = static_cast<std::uint8_t>(x * 3);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = x < w / 2 ? 40 : static_cast<std::uint8_t>(state >> 24);
            p[3] = static_cast<std::uint8_t>(255 - (x + y) % 256);
        }
    return rgba;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
    const std::string text = test::readFile(file);
    return {text.begin(), text.end()};
}

}  // namespace

TEST(Screenshot, EveryPixelReadsBackAsWrittenWhateverTheSize) {
    test::TempDir dir;
    // One pixel, a strip less one row, a whole strip, a strip and a row, a frame's width.
    for (auto [w, h] : {std::pair{1, 1}, {7, 31}, {16, 32}, {5, 33}, {1280, 70}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto rgba = picture(w, h);
        std::string why;
        const auto file = dir.path / "shot.png";
        ASSERT_TRUE(engine::writePng(file, w, h, rgba, why)) << why;
        int rw = 0, rh = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(engine::decodePng(fileBytes(file), rw, rh, back, why, 4096)) << why;
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_TRUE(back == rgba);
        EXPECT_FALSE(std::filesystem::exists(dir.path / "shot.png.tmp"));
    }
}

TEST(Screenshot, RowsThatCannotBeHadLeaveNoFile) {
    test::TempDir dir;
    const auto file = dir.path / "shot.png";
    std::string why;
    int asked = 0;
    auto failing = [&](int first, int count, std::uint8_t*) {
        ++asked;
        return first + count <= 32;  // the second strip fails
    };
    EXPECT_FALSE(engine::writePngRows(file, 4, 40, failing, why));
    EXPECT_EQ(asked, 2);
    EXPECT_NE(why.find("cannot write"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "shot.png.tmp"));
    // No rows at all, and pixels that do not match the size, are refused as before.
    EXPECT_FALSE(engine::writePngRows(file, 0, 4, failing, why));
    EXPECT_FALSE(engine::writePng(file, 2, 2, std::vector<std::uint8_t>(3), why));
    EXPECT_FALSE(std::filesystem::exists(file));
}
