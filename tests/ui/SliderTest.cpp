// Slider values: clamping, whole numbers, listeners on every actual change (from code as
// from a drag), and drags across the slider's rect.
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace uitest;

TEST(UiSlider, SetValueClampsRoundsAndNotifiesOnlyOnChange) {
    struct Case {
        const char* what;
        float min, max;
        bool whole;
        float start;
        std::vector<float> sets;
        std::vector<float> heard;
        float final;
    };
    const Case cases[] = {
        {"plain change", 0, 1, false, 0, {0.5f}, {0.5f}, 0.5f},
        {"same value is silent", 0, 1, false, 0.5f, {0.5f, 0.5f}, {}, 0.5f},
        {"above max clamps", 0, 1, false, 0.5f, {3, 2}, {1}, 1},
        {"below min clamps", -1, 1, false, 0, {-5, -1}, {-1}, -1},
        {"clamped to where it already is is silent", 0, 1, false, 1, {7}, {}, 1},
        {"whole numbers round", 0, 10, true, 0, {2.4f, 2.6f, 2.5001f, 3.4f}, {2, 3}, 3},
        {"whole numbers clamp too", 0, 10, true, 5, {12.7f}, {10}, 10},
        {"bounds the wrong way round", 1, 0, false, 0.5f, {2, -2}, {1, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Slider s;
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        s.setValueWithoutNotify(c.start);
        std::vector<float> heard;
        s.addListener([&](float v) { heard.push_back(v); });
        for (float v : c.sets) s.setValue(v);
        EXPECT_EQ(heard, c.heard);
        EXPECT_FLOAT_EQ(s.value(), c.final);
    }
}

TEST(UiSlider, ListenersRunInRegistrationOrderAndSilentSetsStaySilent) {
    Slider s;
    std::vector<std::string> heard;
    int first = s.addListener([&](float) { heard.push_back("first"); });
    int second = s.addListener([&](float) {
        heard.push_back("second");
        // Registering from inside a listener takes effect from the next change.
        if (heard.size() == 2) s.addListener([&](float) { heard.push_back("late"); });
    });
    EXPECT_NE(first, second);
    s.setValue(0.25f);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    s.setValueWithoutNotify(0.75f);
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    EXPECT_EQ(heard.size(), 2u);
    s.setValue(0.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first", "second", "late"}));
    s.removeAllListeners();
    s.setValue(0.1f);
    EXPECT_EQ(heard.size(), 5u);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.1f);
}

TEST(UiSlider, DragSetsTheValueFromThePointerAcrossTheRect) {
    uitest::UiRun e(screen(1920, 1080));
    auto& canvas = makeCanvas(e);
    auto& go = makeControl(e, "Volume", canvas, {0, 0}, {400, 40});  // x from 760 to 1160
    auto& slider = go.addComponent<Slider>();
    slider.maxValue = 2;
    std::vector<float> heard;
    slider.addListener([&](float v) { heard.push_back(v); });
    e.frame(kFrame);

    pointerFrame(e, true, {860, 540});  // press: a quarter across
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    pointerFrame(e, true, {960, 545});  // held: follows the pointer
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    pointerFrame(e, true, {960, 300});  // off the rect vertically: still dragging
    pointerFrame(e, true, {5000, 300});  // far right: clamped
    EXPECT_FLOAT_EQ(slider.value(), 2.0f);
    pointerFrame(e, false, {760, 300});  // the release frame still moves it
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f, 2.0f, 0.0f}));  // the unchanged frame is silent
    pointerFrame(e, false, {1160, 540});  // released: no more dragging
    pointerFrame(e, false, {1000, 540});
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);

    // A drag that did not begin on the slider does not move it.
    pointerFrame(e, true, {100, 540});
    pointerFrame(e, true, {1000, 540});
    pointerFrame(e, false, {1000, 540});
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);

    // Nor does one on a slider that is not interactable, or one switched off mid-drag.
    slider.interactable = false;
    tap(e, {1160, 540});
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
    slider.interactable = true;
    pointerFrame(e, true, {960, 540});
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    go.setActive(false);
    pointerFrame(e, true, {1160, 540});
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
}

// The knob is as wide as the slider is tall, centred on the value: at either end half of it
// hangs past the rect, and every point of it must take the pointer (a muted player grabs it
// at 0 to turn the sound up).
TEST(UiSlider, TheKnobIsGrabbableWhereverItIsDrawnAtBothEnds) {
    struct Case {
        float value;
        float x;  // where the knob is grabbed
        bool grabs;
    };
    // The rect spans x 760..1160 and is 40 tall: the knob reaches 20 past either end.
    const Case cases[] = {
        {0, 760, true},    // the knob's centre at 0
        {0, 741, true},    // its left edge
        {0, 779, true},    // its right edge
        {1, 1160, true},   // the centre at the top end
        {1, 1179, true},   // its right edge
        {0, 735, false},   // past the knob: not the slider's
        {1, 1185, false},
    };
    for (const Case& c : cases) {
        uitest::UiRun e(screen(1920, 1080));
        auto& canvas = makeCanvas(e);
        auto& go = makeControl(e, "Volume", canvas, {0, 0}, {400, 40});
        auto& slider = go.addComponent<Slider>();
        slider.setValueWithoutNotify(c.value);
        e.frame(kFrame);
        pointerFrame(e, true, {c.x, 540});
        pointerFrame(e, true, {960, 540});  // dragged to the middle, if it was grabbed
        pointerFrame(e, false, {960, 540});
        EXPECT_EQ(slider.value() == 0.5f, c.grabs) << "value " << c.value << " grabbed at x " << c.x;
    }
}
