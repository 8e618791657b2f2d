// Helpers for the services tests: a temporary data folder and file reading.
#pragma once

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace servicestest {

using TempDir = test::TempDir;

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

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

}  // namespace servicestest
