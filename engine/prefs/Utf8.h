// Utf8: checking text that is to go into a JSON file, and showing text that may not be fit.
#pragma once

#include <string>

namespace engine {

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, overlong
// forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(const std::string& text);

// `text` with every byte that is not part of a well-formed character, and every control
// character, written as \xHH, so it can go into a log line.
std::string escapeForLog(const std::string& text);

}  // namespace engine
