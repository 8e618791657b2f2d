// WebStorage: the data folder (store, analytics, attribution) kept in the browser's
// IndexedDB, so progress survives a reload and closing the tab.
//
// The page mounts the folder and fills it from IndexedDB before the game starts (see
// web/pre.js). The game writes files there as on a desktop, atomically by rename; this
// copies what changed back to IndexedDB: within a second of a change, and at once when
// the page is hidden or left. One copy runs at a time; a request during one runs after it.
#pragma once

#include <cstdint>
#include <filesystem>

namespace engine {

class WebStorage {
public:
    explicit WebStorage(std::filesystem::path dir) : dir_(std::move(dir)) {}
    // Once a frame: copies to IndexedDB when the folder changed since the last copy and a
    // second has passed since the last look.
    void poll(double nowSeconds);
    // Copies now (page hidden or left).
    void syncNow();

private:
    std::uint64_t signature() const;  // names, sizes and times of the folder's files

    std::filesystem::path dir_;
    std::uint64_t synced_ = 0;
    double lastLook_ = -1;
};

}  // namespace engine
