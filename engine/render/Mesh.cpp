#include "engine/render/Mesh.h"

#include <cmath>
#include <iterator>
#include <map>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Segments around round shapes, per level of detail. A circle of radius r pixels in n
// segments departs from the true circle by r (1 - cos(pi / n)); these keep that at most about
// half a pixel at the largest size each level serves (64, 32, 16 and 8 pixels of radius;
// Lod.h), less on the larger props, where an outline shows most.
constexpr int kSegmentsByLevel[] = {24, 20, 12, 8};  // multiples of 4: the extents stay exact

class Builder {
public:
    std::uint32_t vertex(const glm::vec3& p, const glm::vec3& n) {
        mesh_.positions.push_back(p);
        mesh_.vertexNormals.push_back(glm::normalize(n));
        return static_cast<std::uint32_t>(mesh_.positions.size() - 1);
    }
    // a, b, c with cross(b - a, c - a) along the outward normal; stored the other way round
    // so that the front face is counter-clockwise on screen.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh_.indices.insert(mesh_.indices.end(), {a, c, b});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat rectangle: centre, two half-edges u, v with cross(u, v) the normal.
    void face(const glm::vec3& centre, const glm::vec3& u, const glm::vec3& v) {
        glm::vec3 n = glm::cross(u, v);
        quad(vertex(centre - u - v, n), vertex(centre + u - v, n), vertex(centre + u + v, n),
             vertex(centre - u + v, n));
    }
    // A flat disc at height y facing up (+Y) or down.
    void disc(float y, float radius, bool up, int segments) {
        glm::vec3 n(0, up ? 1 : -1, 0);
        std::uint32_t centre = vertex({0, y, 0}, n);
        std::uint32_t first = static_cast<std::uint32_t>(mesh_.positions.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / segments;
            vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            // Angles grow from +X towards +Z, so cross(p[i], p[i + 1]) points down.
            if (up) triangle(centre, first + i + 1, first + i);
            else triangle(centre, first + i, first + i + 1);
        }
    }
    // A round wall of `radius` from height `bottom` to `top`, facing out.
    void side(float radius, float top, float bottom, int segments) {
        std::uint32_t first = 0;
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / segments;
            glm::vec3 n(std::cos(a), 0, std::sin(a));
            std::uint32_t upper = vertex(n * radius + glm::vec3(0, top, 0), n);
            vertex(n * radius + glm::vec3(0, bottom, 0), n);
            if (s == 0) first = upper;
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            std::uint32_t upper = first + 2 * s, lower = upper + 1;
            quad(upper, upper + 2, lower + 2, lower);
        }
    }
    // A flat ring at height y facing up, between the radii `inner` and `outer`.
    void annulus(float y, float inner, float outer, int segments) {
        const glm::vec3 n(0, 1, 0);
        const std::uint32_t first = static_cast<std::uint32_t>(mesh_.positions.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / segments;
            glm::vec3 along(std::cos(a), 0, std::sin(a));
            vertex(along * outer + glm::vec3(0, y, 0), n);
            vertex(along * inner + glm::vec3(0, y, 0), n);
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            std::uint32_t out = first + 2 * i, in = out + 1;
            // As the disc: angles grow from +X towards +Z, so the upward winding runs back.
            quad(out, in, in + 2, out + 2);
        }
    }
    Mesh take() { return std::move(mesh_); }

private:
    Mesh mesh_;
};

Mesh box() {
    Builder b;
    const glm::vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    b.face(x, y, z);   // +X
    b.face(-x, z, y);  // -X
    b.face(y, z, x);   // +Y
    b.face(-y, x, z);  // -Y
    b.face(z, x, y);   // +Z
    b.face(-z, y, x);  // -Z
    return b.take();
}

Mesh sphere(int segments) {
    const int rings = segments / 2;  // pole to pole, even: the equator is a ring
    Builder b;
    std::vector<std::uint32_t> rows;
    for (int r = 0; r <= rings; ++r) {
        float polar = kPi * static_cast<float>(r) / rings;  // 0 at the top
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / segments;
            glm::vec3 n(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
            b.vertex(n * 0.5f, n);
        }
    }
    auto at = [segments](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Angles grow from +X towards +Z: outward is cross(along, down). The pole rows
            // have one triangle per segment.
            std::uint32_t a = at(r, s), below = at(r + 1, s), c = at(r + 1, s + 1), next = at(r, s + 1);
            if (r != 0) b.triangle(a, next, below);
            if (r != rings - 1) b.triangle(below, next, c);
        }
    }
    return b.take();
}

Mesh cylinder(int segments) {
    Builder b;
    b.side(0.5f, 0.5f, -0.5f, segments);
    b.disc(0.5f, 0.5f, true, segments);
    b.disc(-0.5f, 0.5f, false, segments);
    return b.take();
}

// The side of a cylinder alone, open at both ends: an island's side, whose top lies under
// the ground and whose bottom no camera looks at, so neither is rasterized for nothing.
Mesh tube(int segments) {
    Builder b;
    b.side(0.5f, 0.5f, -0.5f, segments);
    return b.take();
}

// A cylinder's top and side with a round hole through it: water around an island, where the
// island would hide the middle of a whole disc. The hole keeps inside the island's side even
// at a coarse level of an island's round side (8 segments: cos(pi / 8) of its radius).
constexpr float kRingHole = 0.7f;

Mesh ring(int segments) {
    Builder b;
    b.side(0.5f, 0.5f, -0.5f, segments);
    b.annulus(0.5f, 0.5f * kRingHole, 0.5f, segments);
    return b.take();
}

Mesh cone(int segments) {
    Builder b;
    const float radius = 0.5f, height = 1;
    std::uint32_t first = 0;
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / segments;
        float mid = 2 * kPi * (static_cast<float>(s) + 0.5f) / segments;
        // The slant's normal: outward by the height, up by the radius.
        glm::vec3 n(std::cos(a) * height, radius, std::sin(a) * height);
        glm::vec3 tipNormal(std::cos(mid) * height, radius, std::sin(mid) * height);
        std::uint32_t base = b.vertex({radius * std::cos(a), -0.5f, radius * std::sin(a)}, n);
        b.vertex({0, 0.5f, 0}, tipNormal);  // one tip per segment, for smooth shading
        if (s == 0) first = base;
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        std::uint32_t base = first + 2 * s, tip = base + 1;
        b.triangle(tip, base + 2, base);
    }
    b.disc(-0.5f, radius, false, segments);
    return b.take();
}

Mesh plane() {
    Builder b;
    b.face({0, 0, 0}, {0, 0, 5}, {5, 0, 0});
    return b.take();
}

// A flat round blob, as a contact shadow: one level, since it is drawn see-through in one
// batch for every prop it lies under.
Mesh disc() {
    Builder b;
    b.disc(0, 0.5f, true, kSegmentsByLevel[0]);
    return b.take();
}

Mesh quad() {
    Builder b;
    b.face({0, 0, 0}, {0, 0.5f, 0}, {0.5f, 0, 0});
    return b.take();
}

// A round shape at every level of detail.
Mesh withLevels(Mesh (*make)(int segments)) {
    Mesh finest = make(kSegmentsByLevel[0]);
    for (std::size_t k = 1; k < std::size(kSegmentsByLevel); ++k) finest.lods.push_back(make(kSegmentsByLevel[k]));
    return finest;
}

const std::map<std::string, Mesh>& primitives() {
    static const std::map<std::string, Mesh> all{
        {"box", box()},   {"sphere", withLevels(sphere)}, {"cylinder", withLevels(cylinder)},
        {"cone", withLevels(cone)}, {"plane", plane()},   {"quad", quad()},
        {"disc", disc()}, {"tube", withLevels(tube)}, {"ring", withLevels(ring)},
    };
    return all;
}

}  // namespace

const Mesh* meshByName(const std::string& name) {
    const auto& all = primitives();
    auto it = all.find(name);
    return it == all.end() ? nullptr : &it->second;
}

const std::vector<std::string>& primitiveMeshNames() {
    static const std::vector<std::string> names{"box", "sphere", "cylinder", "cone", "plane", "quad", "disc", "tube", "ring"};
    return names;
}

}  // namespace engine
