// The image atlas: which names load, where they land, and what is refused (no GL needed
// until upload).
#include "engine/platform/sdlScreenshot.h"
#include "engine/render/glImages.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

void writeImage(const std::filesystem::path& file, int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 200);
    std::string why;
    ASSERT_TRUE(engine::writePng(file, w, h, rgba, why)) << why;
}

}  // namespace

TEST(GlImages, NamesInsideTheAssetsFolderLoadOnceAndOthersAreRefused) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path / "Images");
    writeImage(assets.path / "Images" / "icon.png", 20, 10);
    writeImage(assets.path / "Images" / "huge.png", 1100, 4);
    writeImage(assets.path / "outside.png", 4, 4);
    std::ofstream(assets.path / "Images" / "notes.png") << "not a picture";
    std::filesystem::create_directories(assets.path / "Images" / "folder.png");
    engine::GlImages images(assets.path);

    const engine::GlImages::Region* icon = images.find("Images/icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 20);
    EXPECT_EQ(icon->height, 10);
    const float size = static_cast<float>(images.atlasSize());
    EXPECT_NEAR((icon->u1 - icon->u0) * size, 20, 1e-3);
    EXPECT_NEAR((icon->v1 - icon->v0) * size, 10, 1e-3);
    EXPECT_GE(icon->u0 * size, 3) << "clear of the white block";
    EXPECT_EQ(images.find("Images/icon.png"), icon) << "loaded once";
    EXPECT_EQ(images.pendingUploads(), 2u) << "the white block and the icon, each its own rectangle";

    const char* refused[] = {"", "Images/missing.png", "Images/notes.png", "Images/huge.png", "Images/folder.png",
                             "../outside.png", "Images/../../outside.png"};
    for (const char* name : refused) EXPECT_EQ(images.find(name), nullptr) << name;
    EXPECT_EQ(images.find((assets.path / "outside.png").string()), nullptr) << "an absolute path";
    EXPECT_NE(images.find("outside.png"), nullptr) << "a file of the assets folder itself";
    EXPECT_EQ(images.pendingUploads(), 3u) << "a refused name queues nothing";
}

// The atlas starts small and doubles between frames when an image does not fit: the image
// that did not fit draws as nothing for that frame (a clear region), then everything loads
// again into the larger atlas; at the largest size a further image is refused.
TEST(GlImages, AFullAtlasDoublesAtTheNextFrame) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path / "Images");
    constexpr int kSide = 1000;  // two fit across the largest atlas, one across the first
    for (int i = 0; i < 5; ++i) writeImage(assets.path / "Images" / (std::to_string(i) + ".png"), kSide, kSide);
    engine::GlImages images(assets.path);
    ASSERT_EQ(images.atlasSize(), engine::GlImages::kFirstAtlasSize);

    ASSERT_NE(images.find("Images/0.png"), nullptr);
    const std::size_t pending = images.pendingUploads();
    const engine::GlImages::Region* waiting = images.find("Images/1.png");
    ASSERT_NE(waiting, nullptr) << "not refused: it waits";
    EXPECT_EQ(waiting->width, 0);
    EXPECT_EQ(waiting->u0, waiting->u1);
    EXPECT_EQ(images.pendingUploads(), pending) << "nothing placed for it";
    EXPECT_EQ(images.atlasSize(), engine::GlImages::kFirstAtlasSize) << "no change within the frame";

    images.beginFrame();
    ASSERT_EQ(images.atlasSize(), engine::GlImages::kMaxAtlasSize);
    const float size = static_cast<float>(images.atlasSize());
    for (int i = 0; i < 4; ++i) {
        const engine::GlImages::Region* r = images.find("Images/" + std::to_string(i) + ".png");
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->width, kSide) << i;
        EXPECT_NEAR((r->u1 - r->u0) * size, kSide, 1e-2) << i;
    }
    EXPECT_EQ(images.pendingUploads(), 5u) << "the white block and four images";
    EXPECT_EQ(images.find("Images/4.png"), nullptr) << "the largest atlas is full";
    images.beginFrame();
    EXPECT_EQ(images.atlasSize(), engine::GlImages::kMaxAtlasSize);
    EXPECT_NE(images.find("Images/0.png"), nullptr) << "kept";
}
