// Mutated copies of the game's scene files: each one either loads and plays a second of
// frames, or is refused with errors naming the file and a JSON path and builds nothing.
// It never crashes and never runs half-loaded. A few hundred mutants run in the suite; set
// SPOTFAKE_SCENE_FUZZ=N for a longer run of N mutants (and SPOTFAKE_SCENE_FUZZ_SEED=S).
#include "engine/runtime/Engine.h"
#include "support/FileText.h"
#include "support/Recorder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using test::readFile;

namespace {

std::size_t envNumber(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// One random edit of the kinds that broke loaders before: numbers out of range, values of
// the wrong type, cut or doubled text (duplicate keys, dangling references), deep nesting.
std::string mutate(std::string text, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::size_t at = pick(text.size());
    switch (pick(6)) {
    case 0: {  // a number becomes an edge value
        static const char* kNumbers[] = {"1e39", "-1e39", "3e9", "18446744073709551615", "-2147483649", "-1",
                                         "0", "1e308", "0.5", "\"7\""};
        auto start = text.find_first_of("-0123456789", at);
        if (start == std::string::npos) break;
        auto end = text.find_first_not_of("-+.eE0123456789", start);
        text.replace(start, end - start, kNumbers[pick(std::size(kNumbers))]);
        break;
    }
    case 1: {  // a string value becomes another type
        static const char* kValues[] = {"null", "[]", "{}", "5", "true", "\"\"", "\"nobody/here\"", "{\"template\": 3}"};
        auto colon = text.find(": \"", at);
        if (colon == std::string::npos) break;
        auto end = text.find('"', colon + 3);
        if (end == std::string::npos) break;
        text.replace(colon + 2, end + 1 - (colon + 2), kValues[pick(std::size(kValues))]);
        break;
    }
    case 2: text.erase(at, 1 + pick(40)); break;  // a cut
    case 3: {                                     // a line doubled
        auto b = text.rfind('\n', at);
        auto e = text.find('\n', at);
        if (b == std::string::npos || e == std::string::npos) break;
        text.insert(e, text.substr(b, e - b));
        break;
    }
    case 4: {  // a deep chain of children under an object
        auto brace = text.find("{\n", at);
        if (brace == std::string::npos) break;
        std::size_t depth = pick(8) == 0 ? 20000 : 50 + pick(400);  // deep enough to exhaust a stack
        std::string chain = "\"children\": [";
        for (std::size_t i = 0; i < depth; ++i) chain += "{\"name\": \"d\", \"children\": [";
        for (std::size_t i = 0; i < depth; ++i) chain += "]}";
        text.insert(brace + 1, chain + "],");
        break;
    }
    case 5: {  // a key renamed to a neighbour's (a duplicate) or to nonsense
        auto quote = text.find("\n", at);
        if (quote == std::string::npos) break;
        auto k = text.find('"', quote);
        auto ke = k == std::string::npos ? k : text.find("\":", k + 1);
        if (ke == std::string::npos) break;
        text.replace(k + 1, ke - k - 1, pick(2) ? "name" : "zz");
        break;
    }
    }
    return text;
}

TEST(SceneFuzz, MutatedSceneFilesLoadWholeOrAreRefusedWhole) {
    const fs::path source = fs::path(SPOTFAKE_SOURCE_ASSETS) / "Scenes";
    const std::vector<std::string> scenes = {"EngineDemo", "Select(Test)", "F_Stage1(Test)", "Sea_Stage(Test)"};
    std::vector<std::string> originals;
    // The shipped files are written without line breaks; the edits below work on lines and
    // on `": "`, so each original is laid out one key a line first (keys keep their order).
    for (auto& s : scenes)
        originals.push_back(nlohmann::ordered_json::parse(readFile(source / (s + ".json"))).dump(1));

    test::TempDir assets;
    fs::create_directories(assets.path / "Scenes");
    fs::copy_file(source / "scenes.json", assets.path / "Scenes" / "scenes.json");
    for (auto& s : scenes) fs::copy_file(source / (s + ".json"), assets.path / "Scenes" / (s + ".json"));
    for (auto& entry : fs::directory_iterator(SPOTFAKE_SOURCE_ASSETS))  // sounds, models, ...
        if (entry.is_directory() && entry.path().filename() != "Scenes")
            fs::copy(entry.path(), assets.path / entry.path().filename(), fs::copy_options::recursive);

    const std::size_t mutants = envNumber("SPOTFAKE_SCENE_FUZZ", 240);
    std::mt19937 rng(static_cast<std::uint32_t>(envNumber("SPOTFAKE_SCENE_FUZZ_SEED", 12)));
    std::size_t loaded = 0, refused = 0;
    for (std::size_t m = 0; m < mutants; ++m) {
        std::size_t which = m % scenes.size();
        std::string text = originals[which];
        for (std::size_t edits = 1 + rng() % 3; edits > 0; --edits) text = mutate(text, rng);
        const std::string file = scenes[which] + ".json";
        std::ofstream(assets.path / "Scenes" / file, std::ios::binary | std::ios::trunc) << text;
        SCOPED_TRACE("mutant " + std::to_string(m) + " of " + file);

        engine::EngineConfig config;
        config.assetsDir = assets.path;
        config.deterministic = true;
        engine::Engine e(config);
        std::vector<engine::LoadError> errors;
        auto staging = e.buildScene(assets.path / "Scenes" / file, errors);
        ASSERT_EQ(staging == nullptr, !errors.empty());
        for (auto& err : errors) {
            EXPECT_EQ(err.file, file);
            EXPECT_EQ(err.jsonPath.rfind("$", 0), 0u) << err.text();
            EXPECT_FALSE(err.message.empty());
        }
        staging.reset();
        if (!errors.empty()) {
            ++refused;
            EXPECT_FALSE(e.loadSceneNow(scenes[which]));
            EXPECT_TRUE(e.scene().objects().empty());
            continue;
        }
        ++loaded;
        ASSERT_TRUE(e.loadSceneNow(scenes[which]));
        for (int f = 0; f < 60; ++f) {
            e.input().beginFrame();
            e.input().setPointer(f % 20 < 2, {960, 540});
            e.frame(1.0 / 60);
        }
    }
    // Both outcomes occur, so the mutations reach past the parser and into the loader.
    EXPECT_GT(loaded, 0u);
    EXPECT_GT(refused, 0u);
}

}  // namespace
