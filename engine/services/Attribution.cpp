/*
 * Reports an install connection to Services and appends it as a JSON line to a file in the data
 * folder. Both carry keyTag() of the key instead of the key. The store is whatever
 * setAppStoreType() set before connect(), or Other.
 */
#include "engine/services/Attribution.h"

#include "engine/core/Context.h"
#include "engine/services/LineFile.h"
#include "engine/services/Services.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

const char* storeName(AppStore store) {
    switch (store) {
    case AppStore::GooglePlay: return "GooglePlay";
    case AppStore::AppStore: return "AppStore";
    case AppStore::Other: return "Other";
    }
    return "Other";
}

}  // namespace

Attribution Attribution::getInstance(Context& engine, const std::string& sdkKey) { return Attribution(engine, sdkKey); }

std::string Attribution::keyTag(const std::string& sdkKey) {
    if (sdkKey.empty()) return "none";
    // FNV-1a 64, folded to 32 bits: enough to tell keys apart in a file, not to recover one.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The unsigned type keeps bytes above 0x7f from being sign-extended into the high bits of the
    // hash.
    for (unsigned char c : sdkKey) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // Eight hex digits and the terminating zero; %08x pads small values, so the tag has a fixed
    // length.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>((h >> 32) ^ (h & 0xffffffffu)));
    return text;
}

bool Attribution::connect() {
    // Done before the folder check and the write, so Services hears of the connection even when no
    // line is kept.
    engine_->subsystem<Services>().recordAttribution(keyTag(key_), storeName(store_));
    const auto& dir = engine_->config().dataDir;
    if (dir.empty()) return true;  // no data folder: nothing is kept (tests, in-memory runs)
    nlohmann::ordered_json j;
    j["time"] = engine_->time().time;
    j["store"] = storeName(store_);
    j["key"] = keyTag(key_);
    const auto file = dir / "attribution.jsonl";
    std::string why;
    if (!appendWholeLines(file, j.dump() + "\n", why)) {
        engine_->log().error("attribution: cannot write " + file.string() + " (" + why + ")");
        return false;
    }
    return true;
}

}  // namespace engine
