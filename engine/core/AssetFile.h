// AssetFile: reads a file the game ships (a model, image, sound or font) whole into memory,
// refusing what is no plain file (a directory, a device) and what is larger than its kind
// may be, before a byte is read. Each loader checks what it reads; this bounds how much.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The largest file each kind of asset may be: well above what the tools write, and small
// enough that a damaged or wrong file never takes the device's memory.
inline constexpr std::size_t kMaxModelFileBytes = 16u << 20;
inline constexpr std::size_t kMaxImageFileBytes = 16u << 20;
inline constexpr std::size_t kMaxSoundFileBytes = 32u << 20;
inline constexpr std::size_t kMaxFontFileBytes = 32u << 20;

// The file's bytes; false with `why` (naming the file) when it is missing, no plain file,
// larger than `maxBytes` or cannot be read.
bool readAssetFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& why);

}  // namespace engine
