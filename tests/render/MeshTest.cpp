#include "support/FloorContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Lod.h"
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace engine;

namespace {

struct Expected {
    const char* name;
    glm::vec3 extent;  // full size along each axis
    bool closed;       // normals point away from the centre
};

const Expected kPrimitives[] = {
    {"box", {1, 1, 1}, true},      {"sphere", {1, 1, 1}, true}, {"cylinder", {1, 1, 1}, true},
    {"cone", {1, 1, 1}, true},     {"plane", {10, 0, 10}, false}, {"quad", {1, 1, 0}, false},
    {"disc", {1, 0, 1}, false},    {"tube", {1, 1, 1}, true},     {"ring", {1, 1, 1}, true},
};

}  // namespace

TEST(PrimitiveMeshes, TrianglesAndNormalsAgree) {
    for (const auto& p : kPrimitives) {
        ASSERT_NE(meshByName(p.name), nullptr) << p.name;
        for (int level = 0; level < meshByName(p.name)->levelCount(); ++level) {
            SCOPED_TRACE(std::string(p.name) + " level " + std::to_string(level));
            const Mesh* m = &meshByName(p.name)->level(level);
            ASSERT_EQ(m->positions.size(), m->vertexNormals.size());
            ASSERT_FALSE(m->indices.empty());
            ASSERT_EQ(m->indices.size() % 3, 0u);

            glm::vec3 lo(INFINITY), hi(-INFINITY);
            for (std::size_t i = 0; i < m->positions.size(); ++i) {
                lo = glm::min(lo, m->positions[i]);
                hi = glm::max(hi, m->positions[i]);
                EXPECT_NEAR(glm::length(m->vertexNormals[i]), 1, 1e-5f);
                if (p.closed) {
                    EXPECT_GT(glm::dot(m->vertexNormals[i], m->positions[i]), 0) << "vertex " << i;
                }
            }
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(hi[a] - lo[a], p.extent[a], 1e-4f);
                EXPECT_NEAR(hi[a] + lo[a], 0, 1e-4f);  // centred
            }

            for (std::size_t t = 0; t < m->indices.size(); t += 3) {
                std::uint32_t i0 = m->indices[t], i1 = m->indices[t + 1], i2 = m->indices[t + 2];
                ASSERT_LT(std::max({i0, i1, i2}), m->positions.size());
                glm::vec3 a = m->positions[i0], b = m->positions[i1], c = m->positions[i2];
                glm::vec3 cross = glm::cross(b - a, c - a);
                ASSERT_GT(glm::length(cross), 1e-6f) << "degenerate triangle " << t / 3;
                // Front faces are counter-clockwise on screen: in left-handed coordinates the
                // winding's cross product points against the face's normals.
                glm::vec3 n = m->vertexNormals[i0] + m->vertexNormals[i1] + m->vertexNormals[i2];
                EXPECT_LT(glm::dot(cross, n), 0) << "triangle " << t / 3;
            }
        }
    }
}

// Each coarser level of a round primitive has fewer triangles, and drawn at the largest
// size its level serves, its outline departs from the true circle by under a pixel: a
// level switch while zooming moves no edge by more than that.
TEST(PrimitiveMeshes, LevelsOfDetailGetCoarserWithinAPixelOfTheShape) {
    for (const char* name : {"sphere", "cylinder", "cone", "tube", "ring"}) {
        const Mesh* finest = meshByName(name);
        ASSERT_GT(finest->levelCount(), 1) << name;
        std::size_t previous = SIZE_MAX;
        for (int level = 0; level < finest->levelCount(); ++level) {
            SCOPED_TRACE(std::string(name) + " level " + std::to_string(level));
            const Mesh& m = finest->level(level);
            EXPECT_LT(m.indices.size(), previous);
            previous = m.indices.size();
            // The outline seen from above: the shortest distance from the axis to an edge
            // of the widest ring (radius 0.5) against the true radius.
            float inner = 0.5f;
            for (std::size_t t = 0; t < m.indices.size(); t += 3)
                for (int e = 0; e < 3; ++e) {
                    glm::vec3 a = m.positions[m.indices[t + e]], b = m.positions[m.indices[t + (e + 1) % 3]];
                    glm::vec2 a2(a.x, a.z), b2(b.x, b.z);
                    if (std::abs(glm::length(a2) - 0.5f) > 1e-4f || std::abs(glm::length(b2) - 0.5f) > 1e-4f)
                        continue;
                    if (std::abs(a.y - b.y) > 1e-4f || glm::length(a2 - b2) < 1e-4f) continue;
                    inner = std::min(inner, glm::length((a2 + b2) * 0.5f));
                }
            EXPECT_LT(inner, 0.5f) << "no outline edge found";
            const float pixelsAcross = level == 0 ? kLodFinestPixels : lodMaxPixels(level);
            EXPECT_LE((0.5f - inner) * pixelsAcross, 1.0f) << "outline error in pixels";
        }
    }
    EXPECT_EQ(meshByName("box")->levelCount(), 1);
    EXPECT_EQ(&meshByName("box")->level(3), meshByName("box"));  // past the last: the last
}

TEST(LevelOfDetail, TheLevelFollowsTheSizeOnScreen) {
    EXPECT_FLOAT_EQ(pixelsPerUnit(25, 1080), 21.6f);  // the opening zoom of a stage
    EXPECT_FLOAT_EQ(pixelsPerUnit(0, 1080), 0);
    struct Case {
        float worldSize, pixelsPerUnit;
        int levels, want;
    };
    const Case cases[] = {
        {12.5f, 16, 4, 0},    // 200 px: finest
        {8, 16, 4, 0},        // 128 px
        {4, 16, 4, 1},        // 64 px: level 1 serves up to 64
        {4.0625f, 16, 4, 0},  // 65 px: just over
        {2, 16, 4, 2},        // 32 px
        {1, 16, 4, 3},        // 16 px
        {0.01f, 16, 4, 3},    // tiny: the coarsest there is
        {0.01f, 16, 1, 0},    // one level only
        {2, 21.6f, 6, 1},     // a 2-unit prop at the opening zoom: 43 px
        {0, 20, 4, 0},        // no size, no scale, not a number: finest
        {-1, 20, 4, 0},      {1, std::nanf(""), 4, 0}, {1, INFINITY, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lodLevel(c.worldSize, c.pixelsPerUnit, c.levels), c.want)
            << c.worldSize << " units at " << c.pixelsPerUnit << " px/unit, " << c.levels << " levels";
}

TEST(PrimitiveMeshes, UnknownNamesHaveNoMeshAndPrimitivesAreShared) {
    EXPECT_EQ(meshByName("teapot"), nullptr);
    EXPECT_EQ(meshByName(""), nullptr);
    EXPECT_EQ(meshByName("box"), meshByName("box"));
    for (const auto& name : primitiveMeshNames()) EXPECT_NE(meshByName(name), nullptr) << name;
}

// The quad faces a default camera; through the camera its triangles run counter-clockwise
// on screen, GL's front face.
TEST(PrimitiveMeshes, AQuadFacingTheCameraIsCounterClockwiseOnScreen) {
    test::FloorContext e;
    auto& go = e.scene().createObject("Cam");
    go.transform().setPosition({0, 0, -10});
    Camera& cam = go.addComponent<Camera>();
    const Mesh* quad = meshByName("quad");
    for (std::size_t t = 0; t < quad->indices.size(); t += 3) {
        glm::vec3 a = cam.worldToScreenPoint(quad->positions[quad->indices[t]]);
        glm::vec3 b = cam.worldToScreenPoint(quad->positions[quad->indices[t + 1]]);
        glm::vec3 c = cam.worldToScreenPoint(quad->positions[quad->indices[t + 2]]);
        float signedArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(signedArea, 0) << "triangle " << t / 3;
    }
}
