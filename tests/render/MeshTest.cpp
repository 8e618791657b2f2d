#include "engine/runtime/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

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
};

}  // namespace

TEST(PrimitiveMeshes, TrianglesAndNormalsAgree) {
    for (const auto& p : kPrimitives) {
        SCOPED_TRACE(p.name);
        const Mesh* m = meshByName(p.name);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->positions.size(), m->normals.size());
        ASSERT_FALSE(m->indices.empty());
        ASSERT_EQ(m->indices.size() % 3, 0u);

        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            lo = glm::min(lo, m->positions[i]);
            hi = glm::max(hi, m->positions[i]);
            EXPECT_NEAR(glm::length(m->normals[i]), 1, 1e-5f);
            if (p.closed) {
                EXPECT_GT(glm::dot(m->normals[i], m->positions[i]), 0) << "vertex " << i;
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
            glm::vec3 n = m->normals[i0] + m->normals[i1] + m->normals[i2];
            EXPECT_LT(glm::dot(cross, n), 0) << "triangle " << t / 3;
        }
    }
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
    Engine e{EngineConfig{}};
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
