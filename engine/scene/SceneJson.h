// Reading a scene file's text as JSON, stricter than JSON itself: a key given twice in one
// object is refused (the second would silently win), and so is nesting deeper than
// kMaxJsonDepth (a deep tree would exhaust the stack of whatever walks it later).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

inline constexpr std::size_t kMaxJsonDepth = 256;

struct JsonTextError {
    std::string jsonPath;  // where the fault is, e.g. $.objects[2].name
    std::string message;   // "expected ..., found ..."
    std::size_t byte = 0;  // for syntax errors: the offset of the fault in the text
    bool syntax = false;
};

// The document, or nullopt with `error` set.
std::optional<nlohmann::json> parseStrictJson(const std::string& text, JsonTextError& error);

}  // namespace engine
