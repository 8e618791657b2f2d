// StoreFile: reading and writing prefs.json, a JSON object of key -> signed 32-bit integer.
//
// Reading keeps every key whose value is a 32-bit integer and lists the others apart, so
// one bad value costs that key only; a file that is not a JSON object at all is reported as
// such. Writing is atomic: the text goes to a temporary file of its own (a unique name in
// the same folder), is flushed to disk and renamed over the old file, so a crash at any
// moment leaves either the old file or the new one, whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

using StoreValues = std::map<std::string, std::int32_t>;

struct StoreRead {
    enum class Status { Missing, Object, Unreadable, NotAnObject };
    Status status = Status::Missing;
    StoreValues values;
    // Keys whose value is not a 32-bit integer, with the value as JSON text (shortened).
    std::vector<std::pair<std::string, std::string>> badValues;
    // Keys given more than once, with how often; the last of them is the value read.
    std::vector<std::pair<std::string, int>> repeatedKeys;
};

StoreRead readStoreFile(const std::filesystem::path& file);

// Writes `values` to `file` atomically. On failure returns false with `why` set, and the old
// file is untouched.
bool writeStoreFile(const std::filesystem::path& file, const StoreValues& values, std::string& why);

// Removes temporary files that writers killed mid-save left next to `file`. Only safe while
// holding the folder's StoreLock, when no other writer can be half-way through a save.
void removeStaleTemporaries(const std::filesystem::path& file);

// Moves a bad file aside as FILE.corrupt-UNIXTIME (never deleted). Returns the new path,
// or an empty one with `why` set.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& why);

}  // namespace engine
