/*
 * Each look hashes the data folder and starts an IndexedDB copy when the hash differs from the
 * last one recorded; syncNow() copies without comparing. Copies finish asynchronously, so the busy
 * and again flags live on the page's Module.
 */
#include "engine/platform/webStorage.h"

#include <emscripten/emscripten.h>

#include <string>
#include <system_error>

namespace engine {

namespace {

// Coalesces requests: IDBFS must not run two copies at once.
EM_JS(void, webStorageSync, (), {
    const s = Module.spotfakeStorage || (Module.spotfakeStorage = { busy: false, again: false, syncs: 0 });
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, (err) => {
        s.busy = false;
        s.syncs++;
        if (err) console.log('spotfake: saving to browser storage failed: ' + err);
        if (s.again) { s.again = false; _spotfake_storage_sync_again(); }
    });
});

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ull; }

}  // namespace

std::uint64_t WebStorage::signature() const {
    std::uint64_t h = 14695981039346656037ull;
    std::error_code ec;
    // A file system error ends the walk early, and the hash then covers what was seen so far.
    for (std::filesystem::recursive_directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        for (unsigned char c : path.string()) h = mix(h, c);
        if (it->is_regular_file(ec)) {
            h = mix(h, it->file_size(ec));
            h = mix(h, static_cast<std::uint64_t>(it->last_write_time(ec).time_since_epoch().count()));
        }
    }
    return h;
}

void WebStorage::poll(double now) {
    // A negative lastLook_ means no look yet, so the first poll is not held back.
    if (lastLook_ >= 0 && now - lastLook_ < 1.0) return;
    lastLook_ = now;
    std::uint64_t s = signature();
    if (s == synced_) return;
    // Recorded before the copy starts, so a write made during it shows up at the next look.
    synced_ = s;
    webStorageSync();
}

void WebStorage::syncNow() {
    synced_ = signature();
    webStorageSync();
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void spotfake_storage_sync_again() { engine::webStorageSync(); }
