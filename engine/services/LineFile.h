// LineFile: files of whole lines (JSON lines) that a crash, a kill or a full disk never
// leaves holding part of a line.
//
// An append is one write of whole lines. A write that fails part-way (a full disk, a file
// size limit) is cut back to where it began, so the lines can be written again later with
// nothing lost inside a fragment; a file whose last line has no newline (a write cut short
// by a power loss) is first cut back to its last whole line. A replacement is atomic: a
// temporary file of its own, flushed to disk and renamed over the old one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Appends `lines` (each ending in '\n') to `file`, creating it. False with `why` set when
// nothing was added; the file then holds exactly what it held before.
bool appendWholeLines(const std::filesystem::path& file, const std::string& lines, std::string& why);

// Replaces `file` with `text` atomically. False with `why` set, the old file untouched.
bool replaceFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& why);

// The whole lines of `file`, without their newlines; a last line with no newline is left
// out and `tornTail` set. A missing file has no lines.
std::vector<std::string> readWholeLines(const std::filesystem::path& file, bool* tornTail = nullptr);

}  // namespace engine
