#include "engine/render/Model.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct ModelFiles : ::testing::Test {
    fs::path assets;
    void SetUp() override {
        assets = fs::temp_directory_path() /
                 ("spotfake_models_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(assets);
        fs::create_directories(assets / "Models");
    }
    void TearDown() override { fs::remove_all(assets); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(assets / "Models" / (name + ".json")) << text;
    }
};

}  // namespace

TEST_F(ModelFiles, PartsArePlacedInModelSpace) {
    write("tree", R"({ "parts": [
        { "mesh": "cylinder", "position": [0, 0.5, 0], "scale": [0.2, 1, 0.2], "color": [0.4, 0.2, 0.1, 1] },
        { "mesh": "cone", "position": [1, 2, 3], "rotation": [0, 90, 0] } ] })");
    std::vector<std::string> errors;
    const Model* tree = modelByName(assets, "tree", &errors);
    ASSERT_NE(tree, nullptr) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(tree->parts.size(), 2u);
    EXPECT_EQ(tree->parts[0].mesh, meshByName("cylinder"));
    EXPECT_EQ(tree->parts[0].color, glm::vec4(0.4f, 0.2f, 0.1f, 1));
    glm::vec4 top = tree->parts[0].transform * glm::vec4(0.5f, 0.5f, 0, 1);
    EXPECT_NEAR(glm::distance(glm::vec3(top), glm::vec3(0.1f, 1, 0)), 0, 1e-5f);
    // A quarter turn about Y takes the part's +Z to the model's +X.
    glm::vec4 front = tree->parts[1].transform * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(glm::distance(glm::vec3(front), glm::vec3(2, 2, 3)), 0, 1e-5f);
    EXPECT_EQ(tree->parts[1].color, glm::vec4(1));
    EXPECT_EQ(modelByName(assets, "tree"), tree);  // read once
}

TEST_F(ModelFiles, BadFilesAreRefusedWithTheirErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{ not json", "m.json: not valid JSON"},
        {R"({ "pieces": [] })", "m.json: expected {\"parts\": [PART, ...]}"},
        {R"({ "parts": [ { "mesh": "teapot" } ] })", "m.json: parts[0].mesh: expected a primitive mesh name, found \"teapot\""},
        {R"({ "parts": [ { "position": [0, 0, 0] } ] })", "m.json: parts[0]: expected a \"mesh\", found none"},
        {R"({ "parts": [ { "mesh": "box" }, { "mesh": "box", "scale": [1, 2] } ] })",
         "m.json: parts[1].scale: expected an array of 3 numbers, found [1,2]"},
        {R"({ "parts": [ { "mesh": "box", "colour": [1, 1, 1, 1] } ] })",
         "m.json: parts[0]: expected mesh, position, rotation, scale or color, found \"colour\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write("m", c.text);
        std::vector<std::string> errors;
        EXPECT_FALSE(loadModel(assets / "Models" / "m.json", errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
    }
}

TEST_F(ModelFiles, MissingModelsAndPathsOutsideModelsAreNotFound) {
    std::vector<std::string> errors;
    EXPECT_EQ(modelByName(assets, "nothing", &errors), nullptr);
    EXPECT_EQ(errors.size(), 1u);
    write("../escape", R"({ "parts": [ { "mesh": "box" } ] })");
    EXPECT_EQ(modelByName(assets / "Models" / "sub", "../../Models/../escape"), nullptr);
    EXPECT_EQ(modelByName(assets, ""), nullptr);
}
