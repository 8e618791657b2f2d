// Mutated store files: loading never throws and loses nothing (a bad file is kept whole as a
// corrupt copy, a good one is left as it is), and the store recovered from it saves a file
// that loads again with no error and the same values.
// SPOTFAKE_SOAK=1 runs many more mutants (scripts/dev.sh soak).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "engine/prefs/Prefs.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using test::readFile;

namespace {

const char* kSeed =
    "{\n  \"f_clear[0]\": 10,\n  \"f_clear[1]\": 11,\n  \"otomute\": 39,\n  \"sea_clear[3]\": 23,\n"
    "  \"soundmute\": 3939,\n  \"stage[2]\": 2,\n  \"\xe6\x97\xa5\xe6\x9c\xac\": -2147483648\n}\n";

// Fragments a hand or a bad disk might leave: other JSON types, numbers at and past the
// limits, stray structure, bytes that are not UTF-8.
const char* kFragments[] = {"12.0",       "true",        "\"x\"",   "null", "18446744073709551615",
                            "2147483648", "-2147483649", "1e9",     "[",    "]",
                            "{",          "}",           ",",       ":",    "\"",
                            "\xff",       "\xc0\xaf",    "\\u0000", "0",    "-"};

std::string mutate(std::string text, std::mt19937& random) {
    int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        std::size_t at = random() % text.size();
        switch (random() % 4) {
            case 0:
                text[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            case 2:
                text.insert(at, kFragments[random() % std::size(kFragments)]);
                break;
            case 3:
                text.resize(at);
                break;
        }
    }
    return text;
}

TEST(PrefsFuzz, MutatedFilesLoadWithoutLossAndRecoverStably) {
    const char* soak = std::getenv("SPOTFAKE_SOAK");
    const int mutants = soak && *soak && std::string(soak) != "0" ? 10000 : 300;
    std::mt19937 random(7);
    test::TempDir dir;
    fs::path file = dir.path / "prefs.json";
    for (int m = 0; m < mutants; ++m) {
        std::string text = mutate(kSeed, random);
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        std::ofstream(file, std::ios::binary) << text;

        std::vector<std::string> errors;
        engine::Prefs p(dir.path, [&](const std::string& e) { errors.push_back(e); });
        if (fs::exists(file)) {
            EXPECT_EQ(readFile(file), text) << "mutant " << m;  // a load never rewrites a file
            for (auto& e : errors) EXPECT_NE(e.find("is not a 32-bit integer"), std::string::npos) << e;
        } else {
            ASSERT_EQ(errors.size(), 1u) << "mutant " << m;
            EXPECT_NE(errors[0].find("moved it to"), std::string::npos) << errors[0];
            ASSERT_EQ(readFile(p.movedAside()), text) << "mutant " << m;
        }

        p.setInt("probe", m);
        ASSERT_TRUE(p.save()) << "mutant " << m;
        std::vector<std::string> again;
        engine::Prefs reloaded(dir.path, [&](const std::string& e) { again.push_back(e); });
        ASSERT_TRUE(again.empty()) << "mutant " << m << ": " << again.front();
        ASSERT_EQ(reloaded.values(), p.values()) << "mutant " << m;
    }
}

}  // namespace
