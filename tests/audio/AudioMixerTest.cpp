/*
 * Checks what the mixer sends to the device and which voices it keeps. Most tests use the fixture:
 * they start sources on made-up clips, pull blocks of samples with mix() as a device would, and
 * run a frame where the mixer has to take up changes. Others leave the device out and let frames
 * alone move the voices on. The last one mixes on a second thread.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "audio/AudioRun.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

namespace {

// Samples are interleaved, so their number should be a multiple of the channels: six samples in 3
// channels are two frames.
std::shared_ptr<AudioClip> makeClip(std::vector<float> samples, int channels = 1, int rate = 44100) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "test";
    clip->channels = channels;
    clip->sampleRate = rate;
    clip->samples = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> constant(float value, std::size_t frames) {
    return makeClip(std::vector<float>(frames, value));
}

std::shared_ptr<AudioClip> ramp(std::size_t frames) {
    std::vector<float> s(frames);
    // Each frame has its own value, so an output sample tells which frame it came from. Dividing
    // by 1024, a power of two, is exact in a float, which lets the tests compare for equality.
    for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / 1024.0f;
    return makeClip(std::move(s));
}

// An engine whose mixer is fed by a (simulated) device: the tests pull samples themselves.
struct AudioMixerTest : ::testing::Test {
    test::AudioRun e;
    // Refers into e, so it must stay declared after it.
    AudioMixer& mixer = e.audio();

    void SetUp() override { mixer.setDeviceAttached(true); }

    AudioSource& source(const std::string& name, std::shared_ptr<AudioClip> clip, float volume = 1, bool loop = false) {
        auto& s = e.scene().createObject(name).addComponent<AudioSource>();
        s.clip = std::move(clip);
        s.setVolume(volume);
        s.loop = loop;
        return s;
    }
    std::vector<float> mix(int frames) {
        // Two floats for each frame, left then right. 99 lies outside the mixer's range, so a
        // sample that mix() failed to write shows up.
        std::vector<float> out(2 * frames, 99.0f);
        mixer.mix(out.data(), frames);
        return out;
    }
};

}  // namespace

TEST_F(AudioMixerTest, SumsVoicesScaledByVolumeOnBothChannels) {
    source("A", constant(0.5f, 1000), 0.5f).play();
    source("B", constant(0.5f, 1000), 0.25f).play();
    auto out = mix(64);
    // 0.5 * 0.5 + 0.5 * 0.25 = 0.375, exact in binary.
    for (float s : out) ASSERT_EQ(s, 0.375f);
    EXPECT_EQ(mixer.voices().size(), 2u);
}

TEST_F(AudioMixerTest, ClampsTheSumToUnitRange) {
    for (auto name : {"A", "B", "C"}) source(name, constant(0.5f, 100)).play();
    // Three voices of 0.5 add up to 1.5, which is cut to 1.
    for (float s : mix(10)) EXPECT_EQ(s, 1.0f);
    mixer.stopSource(*e.scene().find("A")->getComponent<AudioSource>(), true);
    for (auto name : {"D", "E"}) source(name, constant(-0.75f, 100)).play();
    for (float s : mix(10)) EXPECT_EQ(s, -0.5f);  // 0.5 + 0.5 - 0.75 - 0.75
    source("F", constant(-0.75f, 100)).play();
    // The sum is now 1 - 3 * 0.75 = -1.25, cut at the lower end.
    for (float s : mix(10)) EXPECT_EQ(s, -1.0f);
}

TEST_F(AudioMixerTest, LoopingWrapsAndAClipThatEndsFallsSilent) {
    auto& looped = source("Loop", ramp(100), 1, true);
    looped.play();
    auto out = mix(250);
    // The block runs past the clip's end twice, at frames 100 and 200, so the wrap must work
    // inside one call to mix().
    for (int f = 0; f < 250; ++f) ASSERT_EQ(out[2 * f], (f % 100) / 1024.0f) << f;
    looped.stop();

    auto& once = source("Once", ramp(100));
    once.play();
    out = mix(150);
    // Reads the right channel, where the loop above read the left: a mono clip has to reach both.
    for (int f = 0; f < 100; ++f) ASSERT_EQ(out[2 * f + 1], f / 1024.0f);
    for (int f = 100; f < 150; ++f) ASSERT_EQ(out[2 * f + 1], 0.0f);
    // isPlaying() has to be false at once; that the voice has left the list is asked only after a
    // frame.
    EXPECT_FALSE(once.isPlaying());
    e.frame(1.0 / 60);
    EXPECT_TRUE(mixer.voices().empty());
}

TEST_F(AudioMixerTest, StepsThroughClipsOfOtherRatesAndChannelLayouts) {
    // 22.05 kHz: each clip frame lasts two output frames.
    source("Half", makeClip({0.125f, 0.25f, 0.375f}, 1, 22050)).play();
    // The three clip frames fill six of the eight output frames, and the last two must be silent.
    auto out = mix(8);
    EXPECT_EQ(out, (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f, 0.25f, 0.25f, 0.25f, 0.25f,
                                       0.375f, 0.375f, 0.375f, 0.375f, 0, 0, 0, 0}));
    // Stereo keeps its sides; a third channel is not heard.
    source("Stereo", makeClip({0.25f, -0.25f, 0.9f, 0.5f, -0.5f, 0.9f}, 3)).play();
    // Half has run out by now and adds nothing, so the block holds the stereo clip alone.
    out = mix(2);
    EXPECT_EQ(out, (std::vector<float>{0.25f, -0.25f, 0.5f, -0.5f}));
}

// A long tune stays encoded and is decoded as it plays: what the device gets is, sample for
// sample, what the same tune held as floats gives, through the loop's wrap and with a second
// voice of the same tune started later.
TEST_F(AudioMixerTest, AnEncodedTuneSoundsExactlyLikeItsDecodedSamples) {
    std::string why;
    auto tune = AudioClip::load(std::filesystem::path(SPOTFAKE_SOURCE_ASSETS) / "Sounds" / "menu_music", why);
    ASSERT_TRUE(tune) << why;
    ASSERT_TRUE(tune->isEncoded());
    EXPECT_TRUE(tune->samples.empty());
    // Less than half a byte for each frame, where a mono float takes four: proof that the clip
    // does not hold its samples decoded.
    EXPECT_LT(tune->encoded.size(), tune->frames() * sizeof(float) / 8);
    auto floats = makeClip(tune->decodedSamples(), tune->channels, tune->sampleRate);
    ASSERT_EQ(floats->frames(), tune->frames());
    // Two output frames a clip frame: past the wrap after 2 * frames output frames.
    const std::size_t total = 2 * tune->frames() + 30000;
    auto pull = [&](std::shared_ptr<AudioClip> clip, const char* name) {
        auto& first = source(std::string(name) + " first", clip, 0.5f, true);
        first.play();
        std::vector<float> heard;
        for (std::size_t done = 0; done < total; done += 1024) {
            // 8192 is eight whole blocks, so the loop does meet it. From then on two voices read
            // the same clip at different places, and neither may disturb the other's decoding.
            if (done == 8192) source(std::string(name) + " second", clip, 0.25f, true).play();
            auto block = mix(1024);
            heard.insert(heard.end(), block.begin(), block.end());
        }
        // Both voices loop and would sound on into the next pull, so they are ended here.
        mixer.stopSource(first, true);
        mixer.stopSource(*e.scene().find(std::string(name) + " second")->getComponent<AudioSource>(), true);
        return heard;
    };
    const auto fromFloats = pull(floats, "floats");
    const auto fromEncoded = pull(tune, "encoded");
    ASSERT_EQ(fromEncoded.size(), fromFloats.size());
    for (std::size_t i = 0; i < fromFloats.size(); ++i) ASSERT_EQ(fromEncoded[i], fromFloats[i]) << "sample " << i;
    float peak = 0;
    for (float v : fromFloats) peak = std::max(peak, std::abs(v));
    // Two silent runs would also be equal, so the tune has to be heard.
    EXPECT_GT(peak, 0.1f);
}

TEST_F(AudioMixerTest, OneShotPlaysOnTopAndOutlivesARestart) {
    auto& s = source("S", constant(0.25f, 1000), 1, true);
    s.play();
    s.playOneShot(constant(0.5f, 100), 0.5f);
    for (float v : mix(10)) ASSERT_EQ(v, 0.5f);  // 0.25 + 0.5 * 0.5

    s.play();  // restarts the main clip only
    auto voices = mixer.voices();
    ASSERT_EQ(voices.size(), 2u);
    // Ten frames were mixed before the restart: the one-shot keeps its place at 10 and the main
    // clip is back at 0.
    for (auto& v : voices) EXPECT_EQ(v.position, v.oneShot ? 10.0 : 0.0);
    EXPECT_TRUE(s.isPlaying());

    // The one-shot ends on its own; the main clip plays on.
    mix(90);
    e.frame(1.0 / 60);
    voices = mixer.voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FALSE(voices[0].oneShot);

    // playOneShot() with no argument plays the source's own clip; stop() ends everything.
    s.playOneShot();
    EXPECT_EQ(mixer.voices().size(), 2u);
    s.stop();
    EXPECT_TRUE(mixer.voices().empty());
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioMixerTest, VolumeChangesReachPlayingVoicesAtTheNextFrame) {
    auto& s = source("S", constant(0.5f, 100000), 1, true);
    s.play();
    // The one-shot has a scale of its own, 0.5, which is multiplied by the source's volume.
    s.playOneShot(s.clip, 0.5f);
    s.setVolume(0.5f);
    e.frame(1.0 / 60);
    for (float v : mix(4)) ASSERT_EQ(v, 0.375f);  // 0.5*0.5 + 0.5*0.5*0.5
    s.setVolume(3.0f);                            // clamped to 1
    EXPECT_EQ(s.volume(), 1.0f);
    e.frame(1.0 / 60);
    // At volume 1 the main clip gives 0.5 and the one-shot 0.5 * 0.5, together 0.75.
    for (float v : mix(4)) ASSERT_EQ(v, 0.75f);
    s.setVolume(-1.0f);
    EXPECT_EQ(s.volume(), 0.0f);
    // NaN compares false with both bounds, so a plain clamp would let it through and into the mix.
    s.setVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.volume(), 0.0f);
}

TEST_F(AudioMixerTest, DropsVoicesOfDestroyedInactiveOrDisabledSources) {
    auto& a = source("A", constant(0.25f, 1000), 1, true);
    auto& b = source("B", constant(0.25f, 1000), 1, true);
    auto& c = source("C", constant(0.25f, 1000), 1, true);
    for (auto* s : {&a, &b, &c}) s->play();
    a.playOneShot();
    // Three looping clips and the one-shot of A; the loops would never end by themselves, so only
    // the changes below can remove them.
    EXPECT_EQ(mixer.voices().size(), 4u);

    e.scene().destroy(a.gameObject());
    b.setEnabled(false);
    c.gameObject().setActive(false);
    e.frame(1.0 / 60);
    EXPECT_TRUE(mixer.voices().empty());
    for (float v : mix(4)) EXPECT_EQ(v, 0.0f);

    // A disabled source does not start; enabled again it plays on request.
    b.play();
    EXPECT_TRUE(mixer.voices().empty());
    b.setEnabled(true);
    b.play();
    EXPECT_TRUE(b.isPlaying());
}

TEST_F(AudioMixerTest, VoiceWhoseSourceRefEmptiedIsDroppedWithoutTouchingIt) {
    // A source destroyed outside a live scene gets no OnDisable; the mixer still lets go.
    auto& s = source("S", constant(0.25f, 1000), 1, true);
    s.play();
    ASSERT_EQ(mixer.voices().size(), 1u);
    s.releaseHandle();  // what destruction does to every Ref
    e.frame(1.0 / 60);
    EXPECT_TRUE(mixer.voices().empty());
}

// With no device attached, nobody pulls samples; the frames' own time moves the voices on instead.
TEST(AudioNullBackend, TracksWhatPlaysOverTime) {
    test::AudioRun e;
    auto& once = e.scene().createObject("Once").addComponent<AudioSource>();
    once.clip = constant(0.1f, 44100);  // 1 s
    auto& looped = e.scene().createObject("Loop").addComponent<AudioSource>();
    looped.clip = makeClip(std::vector<float>(22050, 0.1f), 1, 22050);  // 1 s at 22.05 kHz
    looped.loop = true;
    once.play();
    looped.play();

    // Thirty frames are half a second. Positions count in the clip's own frames, so the same time
    // is 22050 in one clip and 11025 in the other.
    for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);
    EXPECT_TRUE(once.isPlaying());
    auto voices = e.audio().voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_NEAR(voices[0].position, 22050, 1);
    EXPECT_NEAR(voices[1].position, 11025, 1);

    // 61 frames in all, one sixtieth of a second past the end of both clips: the first is over,
    // the second has wrapped.
    for (int i = 0; i < 31; ++i) e.frame(1.0 / 60);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looped.isPlaying());
    ASSERT_EQ(e.audio().voices().size(), 1u);
    EXPECT_NEAR(e.audio().voices()[0].position, 22050 / 60.0, 1);  // wrapped after 1 s
}

TEST(AudioSourceLifecycle, PlayOnAwakeStartsOnTheFirstEnableOnly) {
    test::AudioRun e;
    auto& go = e.scene().createObject("Music");
    // Switched off before the source is added, so the clip and the flags are in place when it is
    // first enabled.
    go.setActive(false);
    auto& s = go.addComponent<AudioSource>();
    s.clip = constant(0.1f, 44100 * 10);
    s.playOnAwake = true;
    s.loop = true;
    EXPECT_FALSE(s.isPlaying());
    go.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    ASSERT_EQ(e.audio().voices().size(), 1u);
    EXPECT_TRUE(e.audio().voices()[0].loop);

    go.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    // The second enabling: the awake sound has had its turn and must not start again.
    go.setActive(true);
    EXPECT_FALSE(s.isPlaying());

    // An instantiated copy starts its own lifecycle, awake sound included.
    auto& copy = e.scene().instantiate(go);
    e.frame(1.0 / 60);
    EXPECT_TRUE(copy.getComponent<AudioSource>()->isPlaying());
}

TEST(AudioMixerThreads, DeviceThreadMixesWhileTheMainThreadChangesVoices) {
    test::AudioRun e;
    e.audio().setDeviceAttached(true);
    // Shorter than the 256-frame block, so voices run out in the middle of a mix while the other
    // thread starts and stops them.
    auto clip = constant(0.01f, 64);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i) {
        auto& s = e.scene().createObject("S" + std::to_string(i)).addComponent<AudioSource>();
        s.clip = clip;
        sources.push_back(&s);
    }
    // Atomic because both threads use them; plain bools would be a data race in the test itself.
    std::atomic<bool> stop{false};
    std::atomic<bool> outOfRange{false};
    std::thread device([&] {
        std::vector<float> out(2 * 256);
        while (!stop) {
            e.audio().mix(out.data(), 256);
            // Written as a negated test so that NaN, which fails both comparisons, counts as out
            // of range too.
            for (float v : out)
                if (!(v >= -1.0f && v <= 1.0f)) outOfRange = true;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // 3 and 8 share no factor, so over the rounds each of the eight sources is stopped, played
        // and given one-shots.
        AudioSource& s = *sources[i % sources.size()];
        if (i % 3 == 0) s.stop();
        else if (i % 3 == 1) s.play();
        else s.playOneShot();
        s.setVolume((i % 10) / 10.0f);
        e.audio().advance(1.0 / 60);
    }
    stop = true;
    // The device thread uses the engine and the flags, so it must have ended before they go out of
    // scope; destroying a thread that was not joined would also end the program.
    device.join();
    EXPECT_FALSE(outOfRange);
}
