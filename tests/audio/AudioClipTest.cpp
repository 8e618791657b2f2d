/*
 * Checks how sound files and built-in sounds become clips. The WAV tests build files byte by byte,
 * write them to a scratch folder and compare the decoded floats or the reason for refusal. Later
 * tests load clips through a scene file and the engine's audio, then decode the game's own Ogg
 * files.
 */
#include "audio/AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "audio/AudioRun.h"
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace audiotest;
using engine::AudioClip;

namespace {

// Each call overwrites the same t.wav, so a test can run many cases in one folder, and the reasons
// can be searched for that name.
std::shared_ptr<AudioClip> load(const TempDir& dir, const std::vector<std::uint8_t>& bytes, std::string& why) {
    auto file = dir.path / "t.wav";
    writeFile(file, bytes);
    return AudioClip::loadWav(file, why);
}

// Copies the floats in the machine's byte order, which matches WAV only on a little-endian
// machine.
std::vector<std::uint8_t> floatBytes(const std::vector<float>& values) {
    std::vector<std::uint8_t> b(values.size() * 4);
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

}  // namespace

TEST(AudioClipWav, DecodesEachSampleFormat) {
    struct Case {
        const char* what;
        int format, channels, rate, bits;
        std::vector<std::uint8_t> data;
        std::vector<float> expected;
    };
    // Integer samples are divided by half their range: 0x4000 is 16384 / 32768 = 0.5, and in 24
    // bits 0x400000 / 2^23 is 0.5 too. 8-bit samples are unsigned around 128, so 192 gives 64 /
    // 128 = 0.5. The largest positive sample falls just short of 1. Floats pass unchanged, even
    // 1.5.
    std::vector<Case> cases = {
        {"16-bit stereo", 1, 2, 44100, 16, {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80},
         {0.5f, -0.5f, 32767 / 32768.0f, -1.0f}},
        {"8-bit mono (unsigned)", 1, 1, 22050, 8, {128, 192, 0, 255}, {0.0f, 0.5f, -1.0f, 127 / 128.0f}},
        {"24-bit mono", 1, 1, 48000, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"32-bit int mono", 1, 1, 44100, 32, {0, 0, 0, 0x40, 0, 0, 0, 0x80}, {0.5f, -1.0f}},
        {"32-bit float, 3 channels", 3, 3, 44100, 32, floatBytes({0.25f, -0.75f, 1.5f}), {0.25f, -0.75f, 1.5f}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto clip = load(dir, wavBytes(c.format, c.channels, c.rate, c.bits, c.data), why);
        ASSERT_TRUE(clip) << why;
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_EQ(clip->samples, c.expected);
        // A frame holds one sample for each channel: four stereo samples make two frames.
        EXPECT_EQ(clip->frames(), c.expected.size() / c.channels);
    }
}

TEST(AudioClipWav, SkipsUnknownChunksAndReadsExtensibleFormat) {
    // fmt (extensible, float sub-format), a LIST chunk of odd size (padded), then data.
    std::vector<std::uint8_t> b;
    putTag(b, "RIFF");
    put32(b, 0);  // a lazy writer's size: not relied on
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    // The extensible form is 40 bytes: the usual 16, a 2-byte extension size and the 22 bytes it
    // announces.
    put32(b, 40);
    // This format number says that the real format stands in the sub-format further on.
    put16(b, 0xFFFE);
    put16(b, 1);
    put32(b, 44100);
    put32(b, 44100 * 4);
    put16(b, 4);
    put16(b, 32);
    put16(b, 22);
    put16(b, 32);
    put32(b, 4);
    put16(b, 3);  // sub-format: IEEE float
    // The rest of the 16-byte sub-format id, whose first two bytes were just written.
    for (int i = 0; i < 14; ++i) b.push_back(0);
    putTag(b, "LIST");
    // The size leaves out the padding byte, the 0 after 'c'. A reader that trusted 3 alone would
    // look for the next chunk one byte early and miss the data.
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    putTag(b, "data");
    put32(b, 8);
    auto samples = floatBytes({0.125f, -0.25f});
    b.insert(b.end(), samples.begin(), samples.end());

    TempDir dir;
    std::string why;
    auto clip = load(dir, b, why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->samples, (std::vector<float>{0.125f, -0.25f}));
}

TEST(AudioClipWav, RejectsMalformedFilesWithAReason) {
    // The file each broken one below is cut or changed from: a 44-byte header and 16 bytes of
    // samples, four stereo frames.
    auto good = wavBytes(1, 2, 44100, 16, std::vector<std::uint8_t>(16, 0));
    auto truncated = good;
    // The header still promises 16 bytes of samples, but 11 are left.
    truncated.resize(truncated.size() - 5);
    auto cutHeader = good;
    cutHeader.resize(40);  // inside the data chunk header
    auto noData = good;
    // Ends exactly after the format chunk, so nothing is cut short; the data chunk is simply not
    // there.
    noData.resize(36);
    // A stereo 16-bit frame takes 4 bytes, so 6 bytes are one frame and a half.
    auto partialFrame = wavBytes(1, 2, 44100, 16, std::vector<std::uint8_t>(6, 0));
    auto badAlign = good;
    badAlign[32] = 3;  // block align 3 for 2 x 16 bits

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"empty", {}, "not a RIFF/WAVE"},
        {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a RIFF/WAVE"},
        {"data cut short", truncated, "truncated"},
        {"chunk header cut short", cutHeader, "truncated"},
        {"no data chunk", noData, "no data chunk"},
        {"half a frame", partialFrame, "whole number"},
        {"block align", badAlign, "block align"},
        {"12-bit", wavBytes(1, 1, 44100, 12, {0, 0}), "12 bits"},
        {"64-bit float", wavBytes(3, 1, 44100, 64, std::vector<std::uint8_t>(8, 0)), "64 bits"},
        {"A-law", wavBytes(6, 1, 8000, 8, {0}), "format 6"},
        {"no channels", wavBytes(1, 0, 44100, 16, {}), "no channels"},
        {"rate 0", wavBytes(1, 1, 0, 16, {0, 0}), "sample rate"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(load(dir, c.bytes, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // Each reason must also name the file, so that whoever reads the error can find it.
        EXPECT_NE(why.find("t.wav"), std::string::npos) << why;
    }

    std::string why;
    EXPECT_FALSE(AudioClip::loadWav(dir.path / "missing.wav", why));
    EXPECT_NE(why.find("cannot open"), std::string::npos);
}

// One NaN in a sum makes the whole sum NaN, so a bad sample would spoil every voice mixed with it;
// infinity is replaced as well.
TEST(AudioClipWav, NonFiniteFloatSamplesBecomeSilence) {
    float values[3] = {0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    std::vector<std::uint8_t> data(sizeof values);
    std::memcpy(data.data(), values, sizeof values);
    TempDir dir;
    std::string why;
    auto clip = load(dir, wavBytes(3, 1, 44100, 32, data), why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->samples, (std::vector<float>{0.5f, 0.0f, 0.0f}));
}

TEST(AudioClipSynth, BuiltInSoundsAreDeterministicAndInRange) {
    struct Case {
        const char* name;
        double minLength, maxLength;
    };
    for (const Case& c : {Case{"synth:click", 0.005, 0.2}, Case{"synth:chime", 0.3, 2.0},
                          Case{"synth:whoosh", 0.2, 1.5}, Case{"synth:music", 3.0, 20.0}}) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto a = AudioClip::synthesize(c.name, why);
        auto b = AudioClip::synthesize(c.name, why);
        ASSERT_TRUE(a && b) << why;
        EXPECT_EQ(a->name, c.name);
        // Compared sample for sample, so the two runs may not differ even by rounding.
        EXPECT_EQ(a->samples, b->samples);
        EXPECT_GE(a->length(), c.minLength);
        EXPECT_LE(a->length(), c.maxLength);
        float peak = 0;
        for (float s : a->samples) peak = std::max(peak, std::abs(s));
        // A silent clip would pass the other checks, so the peak needs a floor too.
        EXPECT_GT(peak, 0.05f);
        EXPECT_LE(peak, 1.0f);
    }
    // The tune loops: it ends where it starts, at silence, so the seam does not click.
    std::string why;
    auto music = AudioClip::synthesize("synth:music", why);
    EXPECT_NEAR(music->samples.front(), 0.0f, 1e-3);
    EXPECT_NEAR(music->samples.back(), 0.0f, 1e-3);

    EXPECT_FALSE(AudioClip::synthesize("synth:trumpet", why));
    EXPECT_NE(why.find("synth:trumpet"), std::string::npos);
}

TEST(AudioClipCodec, SceneFilesNameClipsBySoundFileOrSynth) {
    TempDir assets;
    // A clip of a single sample, 0.5, which the cache check below can recognise by its value.
    writeFile(assets.path / "Sounds" / "click.wav", wavBytes(1, 1, 44100, 16, {0x00, 0x40}));
    writeFile(assets.path / "Sounds" / "broken.wav", {'n', 'o', 'p', 'e'});
    engine::EngineConfig config;
    config.assetsDir = assets.path;
    test::AudioRun e(config);

    // Builds the smallest scene that holds a clip: one object with one AudioSource. The clip is
    // passed as JSON so that a number can be tried as well.
    auto scene = [](const nlohmann::json& clip) {
        return nlohmann::json{{"name", "T"},
                              {"objects", {{{"name", "S"}, {"components", {{{"type", "AudioSource"}, {"clip", clip}}}}}}}};
    };
    {
        engine::Scene staging(&e);
        auto errors = engine::loadSceneJson(scene("click"), "t.json", staging, e);
        ASSERT_TRUE(errors.empty()) << errors[0].text();
        std::string why;
        auto cached = e.audio().clip("click", why);
        EXPECT_EQ(cached->name, "click");
        EXPECT_EQ(cached->samples, std::vector<float>{0.5f});
    }
    struct Bad {
        nlohmann::json clip;
        const char* reason;
    };
    // ../Sounds/click would lead to a file that exists, so it has to be refused for its form, not
    // for being missing.
    for (const Bad& bad : {Bad{"missing", "no missing.ogg or missing.wav"}, Bad{"broken", "not a RIFF/WAVE"},
                           Bad{"../Sounds/click", "not a sound name"}, Bad{"synth:nothing", "no built-in sound"},
                           Bad{42, "a sound clip name"}}) {
        SCOPED_TRACE(bad.clip.dump());
        engine::Scene staging(&e);
        auto errors = engine::loadSceneJson(scene(bad.clip), "t.json", staging, e);
        // One bad clip gives one error, not a string of others that follow from it.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text().find(bad.reason), std::string::npos) << errors[0].text();
        EXPECT_NE(errors[0].text().find("components[0]"), std::string::npos) << errors[0].text();
    }
    // The same name is loaded once.
    std::string why;
    // Compares the pointers, not the contents: both calls must give the same clip object.
    EXPECT_EQ(e.audio().clip("synth:click", why), e.audio().clip("synth:click", why));
}

// The committed sounds are Ogg Vorbis: they decode to exactly the length the sound tool
// synthesised (so the tunes loop without a seam) and a scene names them without extension.
TEST(AudioClipOgg, GameSoundsDecodeToTheirSynthesisedLength) {
    struct Case {
        const char* name;
        std::size_t frames;  // at 22050 Hz, as tools/sounds/make_sounds.py makes them
    };
    // At 22050 frames a second, 1323 frames are 0.06 s, 19845 are 0.9 s and 220500 are 10 s.
    const Case cases[] = {
        {"click", 1323}, {"chime", 19845}, {"jingle", 44100}, {"menu_music", 220500}, {"play_music", 252000},
    };
    const std::filesystem::path sounds = std::filesystem::path(SPOTFAKE_SOURCE_ASSETS) / "Sounds";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto clip = AudioClip::load(sounds / c.name, why);
        ASSERT_TRUE(clip) << why;
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->frames(), c.frames);
        // frames() gives the clip's stated length; decoding it all must yield just as many
        // samples, one per frame since the clips are mono.
        const auto samples = clip->decodedSamples();
        EXPECT_EQ(samples.size(), c.frames);
        float peak = 0;
        for (float v : samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
    }
}

TEST(AudioClipOgg, OggIsPreferredAndABrokenOneNamesItsFile) {
    TempDir assets;
    const std::filesystem::path sounds = std::filesystem::path(SPOTFAKE_SOURCE_ASSETS) / "Sounds";
    std::filesystem::create_directories(assets.path / "Sounds");
    std::filesystem::copy_file(sounds / "click.ogg", assets.path / "Sounds" / "click.ogg");
    writeFile(assets.path / "Sounds" / "click.wav", wavBytes(1, 1, 44100, 16, {0x00, 0x40}));
    // Starts with the right four letters and then stops, so it looks like an Ogg file but holds no
    // stream.
    writeFile(assets.path / "Sounds" / "cut.ogg", {'O', 'g', 'g', 'S', 0, 2});
    std::string why;
    auto clip = AudioClip::load(assets.path / "Sounds" / "click", why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->sampleRate, 22050);  // the Ogg file, not the one-sample WAV
    EXPECT_FALSE(AudioClip::load(assets.path / "Sounds" / "cut", why));
    EXPECT_NE(why.find("cut.ogg"), std::string::npos) << why;
    EXPECT_NE(why.find("not an Ogg Vorbis stream"), std::string::npos) << why;
}
