#include "engine/render/ViewPairing.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using engine::pairViewInstances;
using engine::ViewInstance;

namespace {

// A camera looking down at a slant, as the play rigs do; `at` is where it stands.
glm::mat4 cameraView(const glm::vec3& at) {
    glm::mat4 world = glm::translate(glm::mat4(1), at) * glm::rotate(glm::mat4(1), glm::radians(38.66f), glm::vec3(1, 0, 0));
    return glm::inverse(world);
}

ViewInstance instance(const glm::mat4& view, const glm::vec3& position, std::uint32_t kind = 0, float tint = 0.5f,
                      float turn = 0, float scale = 1) {
    ViewInstance v;
    v.kind = kind;
    glm::mat4 model = glm::translate(glm::mat4(1), position) * glm::rotate(glm::mat4(1), glm::radians(turn), glm::vec3(0, 1, 0)) *
                      glm::scale(glm::mat4(1), glm::vec3(scale));
    v.toCamera = view * model;
    v.look = {tint, 0.4f, 0.3f, 1, 0, 0, 0, 1, 1};
    v.radius = 1;
    return v;
}

}  // namespace

// One diorama in each view, 300 units apart, each seen from its own camera: the twins pair
// (across the rounding that a world 300 units out brings), and each sort of difference stays
// apart: moved, turned, grown, recoloured, another mesh, missing from one view, extra in one.
TEST(ViewPairing, TwinsPairAndDifferencesStayApart) {
    const glm::vec3 offset{300, 0, 0};
    const glm::mat4 fakeView = cameraView({28, 22.4f, -3}), trueView = cameraView(glm::vec3{28, 22.4f, -3} + offset);
    const float tolerance = 0.002f;  // a twentieth of a pixel at 25 pixels a unit
    struct Case {
        std::string what;
        ViewInstance fake, truth;
        bool pairs;
    };
    auto both = [&](const glm::vec3& p) { return std::pair{instance(fakeView, p), instance(trueView, p + offset)}; };
    const glm::vec3 p{1.25f, 0.5f, -2.75f};
    const Case cases[] = {
        {"the same prop", instance(fakeView, p), instance(trueView, p + offset), true},
        {"far out on the ground", both({-9.5f, 0, 9.5f}).first, both({-9.5f, 0, 9.5f}).second, true},
        {"moved a hair (a hundredth of the tolerance)", instance(fakeView, p), instance(trueView, p + offset + glm::vec3(2e-5f, 0, 0)), true},
        {"moved across", instance(fakeView, p), instance(trueView, p + offset + glm::vec3(0.05f, 0, 0)), false},
        {"moved towards the camera only", instance(fakeView, p), instance(trueView, p + offset + glm::vec3(0, 0, 0.05f)), false},
        {"turned", instance(fakeView, p), instance(trueView, p + offset, 0, 0.5f, 5), false},
        {"grown", instance(fakeView, p), instance(trueView, p + offset, 0, 0.5f, 0, 1.05f), false},
        {"recoloured", instance(fakeView, p), instance(trueView, p + offset, 0, 0.6f), false},
        {"another mesh", instance(fakeView, p), instance(trueView, p + offset, 1), false},
    };
    for (const Case& c : cases) {
        auto pairs = pairViewInstances({c.fake}, {c.truth}, tolerance);
        EXPECT_EQ(pairs.size(), c.pairs ? 1u : 0u) << c.what;
    }

    // A view of many: one missing from the true view, one extra there, one moved; the rest pair
    // each with its own twin, whatever order the views list them in.
    std::vector<ViewInstance> fake, truth;
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 at{static_cast<float>(i % 8) - 4, 0.25f * static_cast<float>(i % 3), static_cast<float>(i / 8) - 2};
        fake.push_back(instance(fakeView, at, static_cast<std::uint32_t>(i % 4)));
        if (i == 7) continue;  // missing
        truth.insert(truth.begin(), instance(trueView, at + offset + (i == 12 ? glm::vec3(0.4f, 0, 0) : glm::vec3(0)),
                                             static_cast<std::uint32_t>(i % 4)));
    }
    truth.push_back(instance(trueView, glm::vec3(0.5f, 0, 0.5f) + offset, 2));  // extra
    const auto pairs = pairViewInstances(fake, truth, tolerance);
    ASSERT_EQ(pairs.size(), 38u);
    std::vector<bool> seen(truth.size(), false);
    for (auto [f, t] : pairs) {
        EXPECT_NE(f, 7);
        EXPECT_NE(f, 12);
        EXPECT_FALSE(seen[static_cast<std::size_t>(t)]) << "paired twice";
        seen[static_cast<std::size_t>(t)] = true;
        EXPECT_LE(engine::transformReach(glm::inverse(fakeView) * fake[static_cast<std::size_t>(f)].toCamera,
                                         glm::translate(glm::mat4(1), -offset) * glm::inverse(trueView) *
                                             truth[static_cast<std::size_t>(t)].toCamera,
                                         1),
                  1e-3f);
    }
    EXPECT_FALSE(seen.back()) << "the extra prop has no twin";
}

// Two identical props on one spot in each view pair one to one; a third, alone in one view,
// stays out. A transform that is not a number pairs with nothing.
TEST(ViewPairing, StackedTwinsPairOnceAndNonsenseNever) {
    const glm::mat4 view = cameraView({0, 10, -10});
    const ViewInstance prop = instance(view, {1, 0, 1});
    auto pairs = pairViewInstances({prop, prop}, {prop, prop, prop}, 0.01f);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_NE(pairs[0].second, pairs[1].second);

    ViewInstance broken = prop;
    broken.toCamera[3].x = NAN;
    EXPECT_TRUE(pairViewInstances({broken}, {broken}, 0.01f).empty());
    broken = prop;
    broken.toCamera[0].x = NAN;
    EXPECT_TRUE(pairViewInstances({broken}, {broken}, 0.01f).empty());
    EXPECT_TRUE(pairViewInstances({prop}, {prop}, NAN).empty());
    EXPECT_TRUE(pairViewInstances({}, {prop}, 0.01f).empty());
}
