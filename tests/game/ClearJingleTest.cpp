// ClearJingle: the jingle sounds once, at the clear, at the volume the player set.
#include "PlayFixture.h"

#include "Other/ClearJingle.h"
#include "engine/audio/AudioMixer.h"

using namespace gametest;

TEST(ClearJingle, PlaysOnceAtTheClearAtTheSliderVolume) {
    PlayWorld w(World::Forest, 1, false);
    engine::GameObject& o = w.s.createObject("Clear Jingle");
    auto& source = o.addComponent<engine::AudioSource>();
    std::string why;
    source.clip = w.e.audio().clip("synth:chime", why);
    ASSERT_TRUE(source.clip) << why;
    o.addComponent<ClearJingle>().volumeSlider = engine::Ref<engine::Slider>(w.slider);
    // The slider is set without its change callback, so the volume expected later has to be read
    // from the slider itself.
    w.slider->setValueWithoutNotify(0.3f);
    auto jingles = [&] {
        int n = 0;
        // Only one-shot voices of this source count, so other sounds of the game do not disturb
        // the result.
        for (auto& v : w.e.audio().voices())
            if (v.source.get() == &source && v.oneShot) ++n;
        return n;
    };
    w.startPlay();
    EXPECT_EQ(jingles(), 0) << "silent through the play";
    w.gm->Clear();
    w.step();
    EXPECT_EQ(jingles(), 1);
    EXPECT_FLOAT_EQ(source.volume(), 0.3f);
    // A jingle started again on a later frame would add a second voice within this time.
    w.runFor(0.2);
    EXPECT_EQ(jingles(), 1) << "once, not every frame of the clear";
}
