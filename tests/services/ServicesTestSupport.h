// Helpers for the services tests: a temporary data folder, file reading, the log's lines.
#pragma once

#include "engine/core/EngineConfig.h"
#include "engine/core/Log.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace servicestest {

using TempDir = test::TempDir;
using test::readFile;
using test::writeText;

// A run's config on the data folder `dir`; `deterministic` as a headless run has it.
inline engine::EngineConfig configFor(const TempDir& dir, bool deterministic = false) {
    engine::EngineConfig c;
    c.dataDir = dir.path;
    c.deterministic = deterministic;
    return c;
}

// Sets (or clears) the attribution key variable for one test and puts the old value back.
class EnvKey {
public:
    explicit EnvKey(const char* value) {
        if (const char* old = std::getenv(kName)) old_ = old;
        if (value) ::setenv(kName, value, 1);
        else ::unsetenv(kName);
    }
    ~EnvKey() {
        if (old_) ::setenv(kName, old_->c_str(), 1);
        else ::unsetenv(kName);
    }
    EnvKey(const EnvKey&) = delete;
    EnvKey& operator=(const EnvKey&) = delete;

private:
    static constexpr const char* kName = "SPOTFAKE_ATTRIBUTION_KEY";
    std::optional<std::string> old_;
};

// The file's lines, without their line ends.
inline std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The names of the events in an analytics.jsonl, in order.
inline std::vector<std::string> eventNames(const std::filesystem::path& file) {
    std::vector<std::string> names;
    for (auto& line : readLines(file))
        names.push_back(nlohmann::json::parse(line).at("name").get<std::string>());
    return names;
}

// The texts of the log's lines of one kind, in order.
inline std::vector<std::string> logTexts(const engine::Log& log, engine::LogKind kind) {
    std::vector<std::string> out;
    for (auto& line : log.history())
        if (line.kind == kind) out.push_back(line.text);
    return out;
}

// The key is in no file of the data folder but the settings that hold it, and in no log line.
inline void expectKeyNowhere(const engine::Log& log, const TempDir& dir, const std::string& key) {
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        if (!entry.is_regular_file() || entry.path().filename() == "settings.json") continue;
        EXPECT_EQ(readFile(entry.path()).find(key), std::string::npos) << entry.path();
    }
    for (auto& line : log.history()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
}

}  // namespace servicestest
