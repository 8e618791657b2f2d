/*
 * Loads small JSON scenes and checks both what the loader accepts and what the dump writes back.
 * The document goes into a staging scene first; only after an error-free load does the first test
 * let the running scene adopt it, cast a ray at it and dump it.
 */
#include "physics/PhysicsRun.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

using namespace engine;
using nlohmann::json;

TEST(PhysicsFields, LoadedCollidersAndBodiesWorkAndDump) {
    test::PhysicsRun e;
    json doc = json::parse(R"({ "name": "T", "objects": [
      { "name": "Crate", "position": [0, 0, 10], "components": [
        { "type": "BoxCollider", "center": [0, 0, 1], "size": [2, 2, 2] },
        { "type": "Rigidbody", "mass": 3, "drag": 0.5, "useGravity": false, "isKinematic": true } ] } ] })");
    Scene staging(&e);
    auto errors = loadSceneJson(doc, "test.json", staging, e);
    ASSERT_TRUE(errors.empty()) << errors[0].text();
    e.scene().adopt(staging);

    // Loaded between frames, so newer than the last snapshot: hit at once.
    auto hit = e.physics().raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    // The near face lies at object 10 + centre 1 - half of size 2 = 10.
    EXPECT_NEAR(hit->distance, 10, 1e-5);

    json dumped = dumpObject(*e.scene().find("Crate"))["components"];
    // The dump lists one entry ahead of the two loaded components, so they sit at 1 and 2.
    EXPECT_EQ(dumped[1]["fields"], json::parse(R"({"center": [0, 0, 1], "size": [2, 2, 2]})"));
    EXPECT_EQ(dumped[2]["fields"], json::parse(R"({"mass": 3, "drag": 0.5, "useGravity": false,
        "isKinematic": true, "velocity": [0, 0, 0]})"));
}

TEST(PhysicsFields, VelocityIsRunTimeStateNotASceneField) {
    test::PhysicsRun e;
    json doc = json::parse(R"({ "name": "T", "objects": [
      { "name": "Ball", "components": [ { "type": "Rigidbody", "velocity": [1, 0, 0] } ] } ] })");
    Scene staging(&e);
    // The dump above writes velocity out, but giving it as input must produce an error.
    EXPECT_FALSE(loadSceneJson(doc, "test.json", staging, e).empty());
}
