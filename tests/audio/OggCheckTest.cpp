// Ogg Vorbis files are checked before the decoder reads them: a damaged header length, a
// cut, a second stream or a page out of place is refused with the file's name, whether or
// not the page checksums were put right after the damage.
#include "engine/audio/AudioClip.h"
#include "engine/audio/OggCheck.h"
#include "support/AssetBytes.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kSounds = fs::path(SPOTFAKE_SOURCE_ASSETS) / "Sounds";

TEST(OggCheck, TheGamesSoundsPass) {
    for (const char* name : {"click", "chime", "jingle", "menu_music", "play_music"}) {
        SCOPED_TRACE(name);
        engine::vorbis::OggSummary summary;
        std::string why;
        EXPECT_TRUE(engine::vorbis::checkOggVorbis(test::readBytes(kSounds / (std::string(name) + ".ogg")), summary, why))
            << why;
        EXPECT_GT(summary.lastGranule, 0u);
    }
}

TEST(OggCheck, DamagedFilesAreRefusedNamingTheFile) {
    const auto original = test::readBytes(kSounds / "click.ogg");
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"the comment header's vendor length (byte 106) at 20", [](auto& b) { b[106] = 20; }, "comment"},
        {"the vendor length at 2^32-1", [](auto& b) { b[103] = b[104] = b[105] = b[106] = 0xff; }, "comment header"},
        {"cut in the middle", [](auto& b) { b.resize(b.size() / 2); }, "cut short"},
        {"cut inside the headers", [](auto& b) { b.resize(80); }, "cut short"},
        {"a second stream after the first", [&](auto& b) { b.insert(b.end(), original.begin(), original.end()); },
         "after the stream's last page"},
        {"the identification header's channels at 9", [](auto& b) { b[39] = 9; }, "9 channels"},
        {"junk in front", [](auto& b) { b.insert(b.begin(), 3, 'x'); }, "no Ogg page"},
        {"the last page claiming 2^40 sample frames",
         [](auto& b) {
             const std::string text(b.begin(), b.end());
             b[text.rfind("OggS") + 6 + 5] = 1;  // the granule position's sixth byte
         },
         "longer than 16777216 sample frames"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        for (bool fixed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fixed ? ", checksums put right" : ""));
            auto bytes = original;
            c.spoil(bytes);
            if (fixed) test::fixOggChecksums(bytes);
            test::writeBytes(dir.path / "click.ogg", bytes);
            std::string why;
            EXPECT_EQ(engine::AudioClip::loadOgg(dir.path / "click.ogg", why), nullptr);
            EXPECT_EQ(why.rfind("click.ogg: ", 0), 0u) << why;
            if (fixed) {
                EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            }
        }
    }
}

// A sound named by a scene that is a directory, or no plain file, is an error, not a throw.
TEST(OggCheck, ASoundThatIsADirectoryIsRefused) {
    test::TempDir dir;
    fs::create_directories(dir.path / "click.ogg");
    std::string why;
    EXPECT_EQ(engine::AudioClip::load(dir.path / "click", why), nullptr);
    EXPECT_NE(why.find("click.ogg: a directory, not a file"), std::string::npos) << why;
    fs::create_directories(dir.path / "tick.wav");
    EXPECT_EQ(engine::AudioClip::load(dir.path / "tick", why), nullptr);
    EXPECT_NE(why.find("tick.wav: a directory, not a file"), std::string::npos) << why;
}

}  // namespace
