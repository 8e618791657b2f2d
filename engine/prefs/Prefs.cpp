#include "engine/prefs/Prefs.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Writes `text` to `path` through a temporary file flushed to disk, then renamed over it,
// so a crash at any moment leaves either the old file or the new one, whole.
bool writeAtomically(const fs::path& path, const std::string& text, std::string& why) {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

fs::path defaultDataDir(const fs::path& override) {
    if (!override.empty()) return override;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "spotfake";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "spotfake";
    return fs::path(".spotfake");
}

Prefs::Prefs(fs::path dataDir, ErrorSink onError) : dataDir_(std::move(dataDir)), onError_(std::move(onError)) {
    load();
}

fs::path Prefs::file() const { return dataDir_.empty() ? fs::path() : dataDir_ / "prefs.json"; }

void Prefs::load() {
    if (dataDir_.empty()) return;
    fs::path path = file();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::string problem;
    std::map<std::string, std::int32_t> loaded;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "it cannot be read";
    } else {
        std::stringstream buffer;
        buffer << in.rdbuf();
        auto doc = nlohmann::json::parse(buffer.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problem = "it is not a JSON object";
        } else {
            for (auto& [key, value] : doc.items()) {
                if (!value.is_number_integer()) {
                    problem = "the value of \"" + key + "\" is not an integer";
                    break;
                }
                auto n = value.get<long long>();
                if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
                    problem = "the value of \"" + key + "\" does not fit in 32 bits";
                    break;
                }
                loaded[key] = static_cast<std::int32_t>(n);
            }
        }
    }
    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }
    // Keep the bad file for whoever wants to look at it; start from defaults.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    fs::path aside = path;
    aside += ".corrupt-" + std::to_string(stamp);
    for (int i = 1; fs::exists(aside, ec); ++i) {
        aside = path;
        aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(i);
    }
    fs::rename(path, aside, ec);
    movedAside_ = ec ? fs::path() : aside;
    if (onError_)
        onError_("preference store " + path.string() + " is unreadable (" + problem + "); " +
                 (ec ? "it could not be moved aside (" + ec.message() + ")" : "moved it to " + aside.string()) +
                 " and started from defaults");
}

std::int32_t Prefs::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Prefs::setInt(const std::string& key, std::int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = value;
    if (!dirty_) {
        dirty_ = true;
        dirtySince_ = lastTick_;
    }
}

bool Prefs::save() {
    if (!dirty_) return true;
    if (dataDir_.empty()) {
        dirty_ = false;
        return true;
    }
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_) doc[k] = v;
    std::string why;
    if (!writeAtomically(file(), doc.dump(2) + "\n", why)) {
        if (onError_) onError_("could not save the preference store " + file().string() + ": " + why);
        dirtySince_ = lastTick_;  // try again a second later
        return false;
    }
    ++diskWrites_;
    dirty_ = false;
    return true;
}

void Prefs::tick(double now) {
    lastTick_ = now;
    if (dirty_ && now - dirtySince_ >= kMaxUnsavedSeconds) save();
}

}  // namespace engine
