// Reads an upload body into a Batch, checking it field by field: the shape of the wire
// format, nothing more and nothing less. A body that fails gets one reason a developer can
// act on ("records[3].seq: expected a whole number from 0 to 2^53").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "collector/Record.h"

namespace collector {

inline constexpr std::size_t kMaxBatchBytes = 1 << 20;
inline constexpr std::size_t kMaxBatchRecords = 500;
inline constexpr std::size_t kMaxNameBytes = 200;
inline constexpr std::size_t kMaxTextBytes = 100;
inline constexpr const char* kGameName = "spotfake";

std::optional<Batch> parseBatch(std::string_view body, std::string& reason);

// "2026-12-25T22:35:38.123Z": a real UTC date and time with exactly three decimals.
bool isUtcMillisTime(std::string_view text);
bool isLowerHex(std::string_view text, std::size_t digits);

}  // namespace collector
