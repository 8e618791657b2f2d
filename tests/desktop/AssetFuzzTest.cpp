// Damaged copies of the game's files of every kind it reads (scenes, models, images, sounds,
// the font): each is either used whole or refused with an error naming the file; none
// crashes, hangs or takes more memory than its kind may. Half the damaged Ogg and PNG files
// get their checksums put right, so the damage reaches the decoders behind the checks. A
// few hundred files run in the suite (also under the sanitizers); SPOTFAKE_SOAK=1 runs many
// more (scripts/dev.sh soak), SPOTFAKE_ASSET_FUZZ_SEED=S another series.
#include "engine/audio/AudioClip.h"
#include "engine/audio/OggCheck.h"
#include "engine/render/FontCheck.h"
#include "engine/render/Model.h"
#include "engine/render/glFont.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "support/PngBytes.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = SPOTFAKE_SOURCE_ASSETS;

std::size_t envNumber(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

std::size_t rounds(std::size_t inSuite) { return std::getenv("SPOTFAKE_SOAK") ? inSuite * 40 : inSuite; }

// A few random edits of the kinds that break readers: a byte changed, a 16- or 32-bit field
// set to an edge value, a cut, a run of bytes repeated or dropped.
std::vector<std::uint8_t> damage(std::vector<std::uint8_t> b, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0; };
    for (std::size_t edits = 1 + pick(3); edits > 0 && !b.empty(); --edits) {
        const std::size_t at = pick(b.size());
        switch (pick(6)) {
        case 0: b[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: b[at] ^= static_cast<std::uint8_t>(1u << pick(8)); break;
        case 2: {  // a field to an edge value, in either byte order
            static const std::uint32_t kEdges[] = {0, 1, 0x7f, 0xff, 0x7fff, 0xffff, 0x7fffffff, 0xffffffff, 0x80000000};
            const std::uint32_t v = kEdges[pick(std::size(kEdges))];
            const std::size_t width = pick(2) ? 2 : 4;
            for (std::size_t k = 0; k < width && at + k < b.size(); ++k)
                b[at + k] = static_cast<std::uint8_t>(pick(2) ? v >> (8 * k) : v >> (8 * (width - 1 - k)));
            break;
        }
        case 3: b.resize(at); break;
        case 4: {
            const std::size_t n = std::min(b.size() - at, 1 + pick(64));
            std::vector<std::uint8_t> run(b.begin() + static_cast<std::ptrdiff_t>(at),
                                          b.begin() + static_cast<std::ptrdiff_t>(at + n));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            break;
        }
        case 5: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), at + 1 + pick(64))));
            break;
        }
    }
    return b;
}

std::vector<fs::path> filesOf(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct AssetFuzz : ::testing::Test {
    std::mt19937 rng{static_cast<std::uint32_t>(envNumber("SPOTFAKE_ASSET_FUZZ_SEED", 19))};
    test::TempDir dir;
    std::size_t used = 0, refused = 0;

    // A damaged copy of one of `files`, written into the temporary folder under its name.
    fs::path damagedCopy(const std::vector<fs::path>& files, std::size_t round, void (*fix)(std::vector<std::uint8_t>&)) {
        const fs::path& source = files[round % files.size()];
        auto bytes = damage(test::readBytes(source), rng);
        if (fix && round % 2) fix(bytes);
        const fs::path out = dir.path / source.filename();
        test::writeBytes(out, bytes);
        return out;
    }
    void tally(bool ok) { ++(ok ? used : refused); }
    void TearDown() override {
        // Both outcomes occur, so the damage reaches past the first check.
        EXPECT_GT(used, 0u);
        EXPECT_GT(refused, 0u);
    }
};

TEST_F(AssetFuzz, DamagedSoundsDecodeWholeOrAreRefusedNamingTheFile) {
    const auto files = filesOf(kAssets / "Sounds", ".ogg");
    ASSERT_FALSE(files.empty());
    for (std::size_t r = 0; r < rounds(300); ++r) {
        const fs::path file = damagedCopy(files, r, test::fixOggChecksums);
        std::string why;
        auto clip = engine::AudioClip::loadOgg(file, why);
        tally(clip != nullptr);
        if (!clip) {
            EXPECT_NE(why.find(file.filename().string()), std::string::npos) << why;
            continue;
        }
        EXPECT_LE(clip->frames(), engine::vorbis::kMaxSoundFrames + 8192);
        for (float s : clip->decodedSamples()) ASSERT_TRUE(std::isfinite(s));
    }
}

TEST_F(AssetFuzz, DamagedImagesDecodeWholeOrAreRefused) {
    const auto files = filesOf(kAssets / "Images", ".png");
    ASSERT_FALSE(files.empty());
    for (std::size_t r = 0; r < rounds(300); ++r) {
        const fs::path file = damagedCopy(files, r, test::fixPngChecksums);
        const auto bytes = test::readBytes(file);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string why;
        const bool ok = engine::decodePng(bytes, w, h, rgba, why);
        tally(ok);
        if (!ok) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_LE(w, engine::kMaxImageSide);
        EXPECT_LE(h, engine::kMaxImageSide);
        EXPECT_EQ(rgba.size(), static_cast<std::size_t>(w) * h * 4);
    }
}

TEST_F(AssetFuzz, DamagedModelsLoadWholeOrAreRefusedNamingTheFile) {
    const auto files = filesOf(kAssets / "Models", ".glb");
    ASSERT_FALSE(files.empty());
    for (std::size_t r = 0; r < rounds(300); ++r) {
        const fs::path file = damagedCopy(files, r, nullptr);
        std::vector<std::string> errors;
        auto model = engine::loadModel(file, errors);
        tally(model.has_value());
        if (!model) {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front().rfind(file.filename().string(), 0), 0u) << errors.front();
            continue;
        }
        for (const auto& lod : model->lods)
            for (std::uint32_t i : lod.indices) ASSERT_LT(i, lod.positions.size());
    }
}

// A font that loads draws every character the game may show, at the sizes it shows them.
TEST_F(AssetFuzz, DamagedFontsDrawOrAreRefusedNamingTheFile) {
    const std::vector<fs::path> files = {kAssets / "Fonts" / "ui.ttf"};
    for (std::size_t r = 0; r < rounds(200); ++r) {
        const fs::path file = damagedCopy(files, r, nullptr);
        engine::GlFont font;
        std::string why;
        const bool ok = font.load(file, why);
        tally(ok);
        if (!ok) {
            EXPECT_NE(why.find(file.filename().string()), std::string::npos) << why;
            continue;
        }
        for (int size : {12, 48}) {
            font.beginFrame();
            (void)font.metrics(size);
            for (std::uint32_t c = 32; c < 127; ++c) {
                (void)font.glyph(c, size);
                (void)font.kerning(c, 'A' + c % 26, size);
            }
        }
    }
}

// Scenes get the same byte-level damage (SceneFuzz edits their JSON by meaning).
TEST_F(AssetFuzz, DamagedScenesLoadWholeOrAreRefusedNamingTheFile) {
    const auto files = filesOf(kAssets / "Scenes", ".json");
    std::vector<fs::path> scenes;
    for (const auto& f : files)
        if (f.filename() != "scenes.json") scenes.push_back(f);
    engine::EngineConfig config;
    config.assetsDir = kAssets;
    config.deterministic = true;
    engine::Engine e(config);
    for (std::size_t r = 0; r < rounds(40); ++r) {
        const fs::path file = damagedCopy(scenes, r, nullptr);
        engine::Scene staging(&e);
        auto errors = engine::loadSceneFile(file, staging, e);
        tally(errors.empty());
        for (const auto& err : errors) EXPECT_EQ(err.file, file.filename().string());
    }
}

}  // namespace
