/*
 * Loads a whole file into a byte vector once its existence, kind and size have passed, in that
 * order. The filesystem queries report through an error code instead of throwing, and a refusal
 * leaves `bytes` empty and names the file in `why`.
 */
#include "engine/core/AssetFile.h"

#include <fstream>

namespace engine {

bool readAssetFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& why) {
    namespace fs = std::filesystem;
    bytes.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        why = file.string() + ": cannot open (no such file)";
        return false;
    }
    if (fs::is_directory(status)) {
        why = file.string() + ": a directory, not a file";
        return false;
    }
    // status() follows symbolic links, so a link to a plain file passes.
    if (!fs::is_regular_file(status)) {
        why = file.string() + ": not a plain file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        why = file.string() + ": cannot read its size (" + ec.message() + ")";
        return false;
    }
    if (size > maxBytes) {
        why = file.string() + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
              " such a file may be";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = file.string() + ": cannot open";
        return false;
    }
    // The size is at most maxBytes by now, so the cast cannot cut it short.
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank while being read is read as far as it goes; one that grew is cut
    // at the size checked above.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // A short read sets the end and fail bits but not bad, so it still counts as success.
    if (in.bad()) {
        why = file.string() + ": cannot read";
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace engine
