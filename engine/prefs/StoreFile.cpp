/*
 * Turns the store's JSON file into key and value pairs and back, and moves damaged files and
 * leftovers out of the way. Reading never fails as a whole: a status says how far it got, and keys
 * with unusable values or given twice are listed beside the good ones. Writing goes through a
 * uniquely named temporary file, and the cleanup function recognises such files by the same infix.
 * Failures of writing or moving come back as text in `why`.
 */
#include "engine/prefs/StoreFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryInfix = ".tmp-";

// The value as a 32-bit integer, if it is one. Unsigned JSON numbers (2^63 and above) are
// checked as unsigned so that none wraps into range.
bool asInt32(const nlohmann::json& value, std::int32_t& out) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // This test has to come first, because is_number_integer() is also true for unsigned numbers.
    // Read as signed, 18446744073709551615 would become -1 and pass the range check below.
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<std::int32_t>(n);
        return true;
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n < lo || n > hi) return false;
        out = static_cast<std::int32_t>(n);
        return true;
    }
    // Floating-point numbers end here too, so 1.0 is refused although its value is whole.
    return false;
}

std::string shortJson(const nlohmann::json& value) {
    // The replace handler keeps dump() from throwing on text that is not valid UTF-8; an indent of
    // -1 keeps the result on one line.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr std::size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write() may take only part of the text, so the loop moves on by what was accepted; a
        // signal that interrupts it before any byte is written just means another try.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

StoreRead readStoreFile(const fs::path& file) {
    StoreRead result;
    std::error_code ec;
    if (!fs::exists(file, ec)) return result;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.status = StoreRead::Status::Unreadable;
        return result;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The keys of the top-level object as they come, to find one given twice (the parser
    // would keep the last without a word).
    std::map<std::string, int> seen;
    auto countKeys = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        // Keys of the outermost object are reported at depth 1 and those of nested objects deeper,
        // so a name repeated inside a nested value is not counted.
        if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string())
            ++seen[parsed.get<std::string>()];
        return true;
    };
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw. An
    // empty file ends that way too, and so counts as NotAnObject.
    auto doc = nlohmann::json::parse(buffer.str(), countKeys, false);
    if (doc.is_discarded() || !doc.is_object()) {
        result.status = StoreRead::Status::NotAnObject;
        return result;
    }
    result.status = StoreRead::Status::Object;
    for (auto& [key, value] : doc.items()) {
        std::int32_t n = 0;
        if (asInt32(value, n))
            result.values[key] = n;
        else
            result.badValues.emplace_back(key, shortJson(value));
    }
    // For {"a":1,"a":2} the values hold a = 2 and this list holds a with 2. If the last "a" were a
    // string, the key would be in badValues as well and have no value.
    for (auto& [key, count] : seen)
        if (count > 1) result.repeatedKeys.emplace_back(key, count);
    return result;
}

bool writeStoreFile(const fs::path& file, const StoreValues& values, std::string& why) {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values) doc[k] = v;
    // dump() throws here on a key that is not valid UTF-8, so keys must be checked before they
    // reach the store.
    std::string text = doc.dump(2) + "\n";

    std::string pattern = file.string() + kTemporaryInfix + "XXXXXX";
    // mkostemp writes the unique name over the X's in `pattern`, which from here on is the
    // temporary file's path.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    auto fail = [&] {
        // errno is read first because close and unlink may overwrite it.
        why = std::strerror(errno);
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    };
    // mkostemp creates the file readable by its owner only, hence the fchmod. The fsync must
    // succeed before the rename, or a crash could leave the new name on incomplete data.
    if (::fchmod(fd, 0644) != 0 || !writeAll(fd, text) || ::fsync(fd) != 0) return fail();
    // close can still report a write error. It has its own branch because `fail` would close the
    // descriptor a second time.
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        ::unlink(pattern.c_str());
        return false;
    }
    if (::rename(pattern.c_str(), file.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(pattern.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place by now, so a folder that cannot be opened or synced does
    // not turn the save into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void removeStaleTemporaries(const fs::path& file) {
    std::error_code ec;
    std::string prefix = file.filename().string() + kTemporaryInfix;
    // The name the store used before temporary names were unique.
    fs::path legacy = file;
    legacy += ".tmp";
    // This name has no dash after ".tmp", so the prefix search below would not find it.
    fs::remove(legacy, ec);
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            // A separate error code, since a file that cannot be removed would otherwise end the
            // loop through `ec`.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

fs::path moveAside(const fs::path& file, std::string& why) {
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::error_code ec;
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp);
    // rename() would replace an existing file, so a second bad file within the same second gets
    // "-1" after the stamp, the next "-2".
    for (int i = 1; fs::exists(aside, ec); ++i) {
        aside = file;
        aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(i);
    }
    fs::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return {};
    }
    return aside;
}

}  // namespace engine
