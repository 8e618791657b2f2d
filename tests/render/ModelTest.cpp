/*
 * Builds small glTF binary files in memory, writes them to a temporary assets folder and checks
 * what the model loader makes of them. A test takes the sample triangle, edits its JSON or bytes
 * to set up one condition, wraps both into a file and loads it, either by path with loadModel or
 * by name with modelByName. Good files are checked for geometry, normals, colours and bounds; bad
 * ones must give no model and exactly one error that starts with the file's name. The last tests
 * read the game's real models from the source assets.
 */
#include "engine/render/Model.h"

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A glTF binary file from its JSON and its binary chunk.
std::string glb(const json& doc, const std::string& bin) {
    // Chunks of a glTF binary file end on four-byte boundaries. The JSON is filled up with spaces,
    // which a parser skips as whitespace, and the binary chunk with zeros.
    std::string text = doc.dump();
    while (text.size() % 4) text += ' ';
    std::string data = bin;
    while (data.size() % 4) data += '\0';
    // Copies the number in the host's byte order, which gives the little-endian fields glTF wants
    // only on a little-endian machine.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The total length counts the 12-byte file header and an 8-byte header for each of the two
    // chunks, with the padding of both included.
    std::string out = "glTF" + u32(2) + u32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + data.size()));
    out += u32(static_cast<std::uint32_t>(text.size())) + "JSON" + text;
    // The explicit length keeps the zero that ends the chunk type; built from the literal alone,
    // the string would stop at three characters.
    out += u32(static_cast<std::uint32_t>(data.size())) + std::string("BIN\0", 4) + data;
    return out;
}

// Packs the values back to back with no padding, so a caller that needs alignment adds filler
// values itself. The type argument sets the element size: three uint16_t values take 6 bytes,
// three floats 12.
template <class T>
std::string bytes(std::initializer_list<T> values) {
    std::string s;
    for (T v : values) s.append(reinterpret_cast<const char*>(&v), sizeof v);
    return s;
}

// One triangle (positions, normals, ubyte colours, u16 indices), twice: two levels of detail.
struct Triangle {
    // Laid out as positions at 0, normals at 36, colours at 72 and indices at 84, 92 bytes in all.
    // Tests patch bytes by these offsets, so a change of layout must be carried into them.
    std::string bin;
    json doc;
    Triangle() {
        std::string pos = bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 2});
        std::string nrm = bytes<float>({0, 0, -1, 0, 0, -1, 0, 0, -1});
        std::string col = bytes<std::uint8_t>({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
        std::string idx = bytes<std::uint16_t>({0, 1, 2, 0});  // padded to 4 bytes
        bin = pos + nrm + col + idx;
        // Buffer views and accessors pair up by number: 0 positions, 1 normals, 2 colours, 3
        // indices. The index view is 6 bytes long and leaves out the two bytes of padding.
        doc = {{"asset", {{"version", "2.0"}}},
               {"buffers", {{{"byteLength", bin.size()}}}},
               {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
                                {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 12}},
                                {{"buffer", 0}, {"byteOffset", 84}, {"byteLength", 6}}}},
               {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                              {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                              {{"bufferView", 2}, {"componentType", 5121}, {"normalized", true}, {"count", 3}, {"type", "VEC4"}},
                              {{"bufferView", 3}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
               {"meshes", {mesh(), mesh()}}};
    }
    // Both meshes point at the same accessors, so damage to an accessor or to the bytes shows up
    // first in mesh 0, while an edit to one mesh's JSON leaves the other whole.
    static json mesh() {
        return {{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}}, {"indices", 3}}}}};
    }
};

// Gives each test an assets folder named after it, so tests of this fixture running side by side
// do not overwrite each other's files.
struct ModelFiles : ::testing::Test {
    fs::path assets;
    void SetUp() override {
        assets = fs::temp_directory_path() /
                 ("spotfake_models_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears whatever an interrupted run left behind, since TearDown would not have run then.
        fs::remove_all(assets);
        fs::create_directories(assets / "Models");
    }
    void TearDown() override { fs::remove_all(assets); }
    void write(const std::string& name, const std::string& data) {
        // The stream is a temporary, so the file is flushed and closed when the statement ends and
        // can be loaded on the next line.
        std::ofstream(assets / "Models" / (name + ".glb"), std::ios::binary) << data;
    }
};

}  // namespace

TEST_F(ModelFiles, MeshesAreLevelsOfDetailWithColoursAndZTurnedToTheEngines) {
    Triangle t;
    write("tri", glb(t.doc, t.bin));
    std::vector<std::string> errors;
    const Model* m = modelByName(assets, "tri", &errors);
    ASSERT_NE(m, nullptr) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(m->lods.size(), 2u);
    const Mesh& mesh = m->lods[0];
    ASSERT_EQ(mesh.positions.size(), 3u);
    // glTF's +Z is the engine's -Z: positions and normals alike.
    EXPECT_EQ(mesh.positions[2], glm::vec3(0, 1, -2));
    EXPECT_EQ(mesh.normal(0), glm::vec3(0, 0, 1));
    EXPECT_EQ(mesh.color(1), glm::vec4(0, 1, 0, 1));
    // The order of the corners stays as in the file. Mirroring Z already reverses the turn of a
    // triangle, which suits the engine's left-handed front faces; swapping indices as well would
    // turn the faces inside out.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    // The bounds are those of the turned positions: the file's Z runs from 0 to 2, the model's
    // from -2 to 0.
    EXPECT_EQ(m->boundsMin, glm::vec3(0, 0, -2));
    EXPECT_EQ(m->boundsMax, glm::vec3(1, 1, 0));
    EXPECT_EQ(modelByName(assets, "tri"), m);  // read once
}

TEST_F(ModelFiles, WithoutNormalsEachFaceIsFlatAndFacesItsFront) {
    Triangle t;
    t.doc["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL");
    write("flat", glb(t.doc, t.bin));
    std::vector<std::string> errors;
    auto m = loadModel(assets / "Models" / "flat.glb", errors);
    // The message is evaluated only when the assertion fails, so at(0) is not reached on an empty
    // list after a good load.
    ASSERT_TRUE(m) << errors.at(0);
    const Mesh& mesh = m->lods[0];
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_EQ(mesh.faceNormals.size(), 1u);  // one a triangle, for its three corners
    // glTF's front-face normal, cross(b - a, c - a) = (0, -2, 1), with its Z turned.
    const glm::vec3 want = glm::normalize(glm::vec3(0, -2, -1));
    // normal(i) has to give the one face normal for each of the three corners; the small tolerance
    // allows for rounding in the normalisation.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(glm::distance(mesh.normal(i), want), 0, 1e-6f) << i;
    EXPECT_EQ(mesh.color(2), glm::vec4(0, 0, 1, 1));
}

// A mesh of flat and smooth primitives together keeps a normal a vertex, each its own, in
// either order.
TEST_F(ModelFiles, FlatAndSmoothPrimitivesInOneMeshKeepEachTheirNormals) {
    const glm::vec3 smooth(0, 0, 1), flat = glm::normalize(glm::vec3(0, -2, -1));
    for (bool flatFirst : {false, true}) {
        SCOPED_TRACE(flatFirst);
        Triangle t;
        // A second primitive over the same accessors, without its normals. It brings three
        // vertices of its own, so the merged mesh has six.
        json flatPrimitive = Triangle::mesh()["primitives"][0];
        flatPrimitive["attributes"].erase("NORMAL");
        // A reference into the document, so the insertion below changes the file about to be
        // written.
        json& prims = t.doc["meshes"][0]["primitives"];
        prims.insert(flatFirst ? prims.begin() : prims.end(), flatPrimitive);
        write("mixed", glb(t.doc, t.bin));
        std::vector<std::string> errors;
        // Both passes write the same file name, so it is loaded by path: modelByName would hand
        // back the model it had already read.
        auto m = loadModel(assets / "Models" / "mixed.glb", errors);
        ASSERT_TRUE(m) << errors.at(0);
        const Mesh& mesh = m->lods[0];
        ASSERT_EQ(mesh.positions.size(), 6u);
        EXPECT_TRUE(mesh.faceNormals.empty());
        // Vertices follow the order of the primitives. With flatFirst false, vertex 0 gives true
        // == false and expects the smooth normal, while vertex 4 gives false == false and expects
        // the flat one.
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(glm::distance(mesh.normal(i), (i < 3) == flatFirst ? flat : smooth), 0, 1e-6f) << i;
        EXPECT_EQ(m->lods[1].faceNormals.size(), 0u);  // the smooth level
    }
}

// Colours are kept a byte a channel: a normalised byte comes back as the very value it
// stood for (v / 255, as drawn), other formats as the nearest byte, clamped to 0..1, and
// three channels get an opaque alpha.
TEST_F(ModelFiles, ColoursOfEachFormatAreKeptAsTheNearestBytes) {
    struct Case {
        const char* name;
        std::string data;  // three vertices' colours
        int componentType;
        const char* type;
        glm::vec4 want[3];
    };
    // The ushort row sits around the rounding limit: one byte step is 257, so 128 / 257 is just
    // under a half and gives 0, while 129 / 257 is just over and gives 1. In the float row 0.5 is
    // 127.5 steps and rounds up to 128, and -1 and 2 are clamped to 0 and 255. The three trailing
    // zeros of the rgb row are padding.
    const Case cases[] = {
        {"ubyte", bytes<std::uint8_t>({1, 127, 128, 254, 0, 255, 200, 3, 77, 13, 99, 201}), 5121, "VEC4",
         {glm::vec4(1, 127, 128, 254) / 255.0f, glm::vec4(0, 255, 200, 3) / 255.0f, glm::vec4(77, 13, 99, 201) / 255.0f}},
        {"ubyte rgb", bytes<std::uint8_t>({10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0}), 5121, "VEC3",
         {glm::vec4(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1), glm::vec4(40 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1),
          glm::vec4(70 / 255.0f, 80 / 255.0f, 90 / 255.0f, 1)}},
        {"ushort", bytes<std::uint16_t>({0, 65535, 32896, 257, 65535, 0, 0, 65535, 128, 129, 65279, 65535}), 5123,
         "VEC4",
         {glm::vec4(0, 255, 128, 1) / 255.0f, glm::vec4(255, 0, 0, 255) / 255.0f, glm::vec4(0, 1, 254, 255) / 255.0f}},
        {"float", bytes<float>({0.5f, -1, 2, 1, 0.2f, 0.4f, 0.6f, 0.8f, 1e-3f, 0.999f, 0, 1}), 5126, "VEC4",
         {glm::vec4(128, 0, 255, 255) / 255.0f, glm::vec4(51, 102, 153, 204) / 255.0f,
          glm::vec4(0, 255, 0, 255) / 255.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triangle t;
        // The new colours go after the existing bytes, so the offsets of positions, normals and
        // indices stay valid; only view 2 and accessor 2 are replaced.
        const std::size_t offset = t.bin.size();
        t.bin += c.data;
        t.doc["buffers"][0]["byteLength"] = t.bin.size();
        t.doc["bufferViews"][2] = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", c.data.size()}};
        t.doc["accessors"][2] = {{"bufferView", 2}, {"componentType", c.componentType}, {"count", 3}, {"type", c.type}};
        // In glTF the normalized flag belongs to integer components, so the float case goes
        // without it.
        if (c.componentType != 5126) t.doc["accessors"][2]["normalized"] = true;
        write("colours", glb(t.doc, t.bin));
        std::vector<std::string> errors;
        auto m = loadModel(assets / "Models" / "colours.glb", errors);
        ASSERT_TRUE(m) << errors.at(0);
        // The comparison is exact, so color() must give the same float as dividing the byte by
        // 255.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m->lods[0].color(static_cast<std::size_t>(i)), c.want[i]) << i;
    }
}

TEST_F(ModelFiles, BadFilesAreRefusedWholeNamingFileAndFault) {
    struct Case {
        const char* what;
        std::function<void(Triangle&)> spoil;
        const char* error;  // the start of the one error line
    };
    // Each case breaks one thing. Byte 86 is the second index, 84 + 2. Four positions need 48
    // bytes of a 36-byte view. A count of 2^62 times 12 bytes is three times 2^64, which wraps to
    // 0 in 64 bits, so a check on the plain product would let it through. A stride of 4 is less
    // than the 12 bytes of one position.
    const Case cases[] = {
        {"no meshes", [](Triangle& t) { t.doc.erase("meshes"); }, "m.glb: holds no mesh"},
        {"no positions", [](Triangle& t) { t.doc["meshes"][1]["primitives"][0]["attributes"].erase("POSITION"); },
         "m.glb: mesh 1 primitive 0: has no POSITION"},
        {"index out of range", [](Triangle& t) { std::uint16_t nine = 9; std::memcpy(&t.bin[86], &nine, 2); },
         "m.glb: mesh 0 primitive 0: index 9 is past its 3 vertices"},
        {"accessor past its view", [](Triangle& t) { t.doc["accessors"][0]["count"] = 4; },
         "m.glb: mesh 0 primitive 0: accessor 0 reaches past the end of its buffer"},
        {"lines, not triangles", [](Triangle& t) { t.doc["meshes"][0]["primitives"][0]["mode"] = 1; },
         "m.glb: mesh 0 primitive 0: draws mode 1, not triangles"},
        {"a count near 2^64, whose byte size wraps round", [](Triangle& t) { t.doc["accessors"][0]["count"] = std::uint64_t{1} << 62; },
         "m.glb: mesh 0 primitive 0: accessor 0 reaches past the end of its buffer"},
        {"a stride shorter than an element", [](Triangle& t) { t.doc["bufferViews"][0]["byteStride"] = 4; },
         "m.glb: mesh 0 primitive 0: buffer view 0 has a stride of 4 bytes"},
        {"integer positions", [](Triangle& t) { t.doc["accessors"][0]["componentType"] = 5125; },
         "m.glb: mesh 0 primitive 0: accessor 0 holds 3-component elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Triangle t;
        c.spoil(t);
        write("m", glb(t.doc, t.bin));
        std::vector<std::string> errors;
        EXPECT_FALSE(loadModel(assets / "Models" / "m.glb", errors));
        ASSERT_EQ(errors.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
    fs::create_directories(assets / "Models" / "dir.glb");
    std::vector<std::string> dirErrors;
    EXPECT_FALSE(loadModel(assets / "Models" / "dir.glb", dirErrors));
    ASSERT_EQ(dirErrors.size(), 1u);
    EXPECT_EQ(dirErrors[0], "dir.glb: a directory, not a file");
    // The first four bytes are the right magic, so the refusal has to come from what follows them.
    write("junk", "glTF but not really");
    std::vector<std::string> errors;
    EXPECT_FALSE(loadModel(assets / "Models" / "junk.glb", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("junk.glb: not a glTF binary model", 0), 0u) << errors[0];
}

// The edges of the two range checks: where an accessor's data starts (its last element may
// end exactly at its view's end, not a byte past it) and an index one past the last vertex.
TEST_F(ModelFiles, AccessorsAndIndicesAreCheckedAtTheirEdges) {
    struct Case {
        const char* what;
        std::function<void(Triangle&)> spoil;
        const char* error;  // nullptr: the file loads
    };
    // The three positions take 36 bytes, and the view is widened to 40. From offset 4 they end at
    // 40, exactly the view's end; from 8 they end at 44. Offset 44 starts beyond the view, where
    // an unsigned 40 - 44 would wrap to a huge remainder.
    auto shiftPositions = [](std::size_t offset) {
        return [offset](Triangle& t) {
            t.doc["bufferViews"][0]["byteLength"] = 40;  // four bytes more, over the normals
            t.doc["accessors"][0]["byteOffset"] = offset;
        };
    };
    // Overwrites the third index, at byte 84 + 4 = 88. The value is captured by copy because the
    // returned function outlives this call.
    auto lastIndex = [](std::uint16_t value) {
        return [value](Triangle& t) { std::memcpy(&t.bin[88], &value, 2); };
    };
    const Case cases[] = {
        {"positions ending at their view's last byte", shiftPositions(4), nullptr},
        {"positions ending a float past it", shiftPositions(8),
         "m.glb: mesh 0 primitive 0: accessor 0 reaches past the end of its buffer"},
        {"positions starting past their view", shiftPositions(44),
         "m.glb: mesh 0 primitive 0: accessor 0 reaches past the end of its buffer"},
        {"the last vertex's index", lastIndex(2), nullptr},
        {"an index equal to the vertex count", lastIndex(3), "m.glb: mesh 0 primitive 0: index 3 is past its 3 vertices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Triangle t;
        c.spoil(t);
        write("m", glb(t.doc, t.bin));
        std::vector<std::string> errors;
        auto model = loadModel(assets / "Models" / "m.glb", errors);
        if (!c.error) {
            EXPECT_TRUE(model) << (errors.empty() ? "" : errors[0]);
            continue;
        }
        EXPECT_FALSE(model);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

TEST_F(ModelFiles, MissingModelsAndPathsOutsideModelsAreNotFound) {
    std::vector<std::string> errors;
    EXPECT_EQ(modelByName(assets, "nothing", &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "nothing.glb: cannot read the model file");
    Triangle t;
    write("../escape", glb(t.doc, t.bin));
    EXPECT_EQ(modelByName(assets / "Models" / "sub", "../../Models/../escape"), nullptr);
    // On Windows a backslash separates folders too, so this name would lead to the loadable
    // escape.glb written beside Models.
    EXPECT_EQ(modelByName(assets, "..\\escape"), nullptr);
    EXPECT_EQ(modelByName(assets, ""), nullptr);
}

// The game's own library: every model loads, with coarser levels that never add triangles.
TEST(ModelLibrary, EveryModelLoadsWithItsLevelsOfDetail) {
    const fs::path dir = fs::path(SPOTFAKE_SOURCE_ASSETS) / "Models";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".glb") continue;
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        std::vector<std::string> errors;
        auto m = loadModel(entry.path(), errors);
        ASSERT_TRUE(m) << errors.at(0);
        ASSERT_EQ(m->lods.size(), 3u);
        // Equal counts are allowed, so a model too simple to be reduced may repeat its triangles
        // at a coarser level.
        for (std::size_t i = 1; i < m->lods.size(); ++i)
            EXPECT_LE(m->lods[i].indices.size(), m->lods[i - 1].indices.size());
        EXPECT_GE(m->boundsMin.y, -1e-4f);  // stands on the ground
    }
    // Without this a folder holding no models would pass, as the loop would check nothing.
    EXPECT_GT(seen, 0);
}

// A damaged copy of a real model (cut short anywhere) is refused with one error, never half read.
TEST_F(ModelFiles, ACutShortFileIsRefused) {
    std::ifstream in(fs::path(SPOTFAKE_SOURCE_ASSETS) / "Models" / "crate.glb", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    // A missing file reads as empty and stops here. The size also keeps the fixed cuts well inside
    // the file and whole.size() - 4 from wrapping.
    ASSERT_GT(whole.size(), 200u);
    // The cuts leave an empty file, one byte less than the 12-byte header, a piece of the first
    // chunk, half the file, and everything but the last four bytes.
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{40}, whole.size() / 2, whole.size() - 4}) {
        SCOPED_TRACE(cut);
        write("cut", whole.substr(0, cut));
        std::vector<std::string> errors;
        EXPECT_FALSE(loadModel(assets / "Models" / "cut.glb", errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("cut.glb: ", 0), 0u) << errors[0];
    }
}
