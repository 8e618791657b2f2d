// SdkKey: a service's secret key, held in memory only. Its one text form is its short tag
// (Attribution::keyTag), so a dump of a script that holds one never shows the key, and a
// scene file can never set it: keys come from the settings (Services).
#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/services/Attribution.h"

#include <string>

namespace engine {

struct SdkKey {
    std::string value;
    bool empty() const { return value.empty(); }
    std::string tag() const { return Attribution::keyTag(value); }
};

template <>
struct Codec<SdkKey> {
    // A key is a setting: one given in a scene file is ignored with one error line (the
    // scene still loads), which never echoes what was found: it may be a key pasted in.
    static void read(const nlohmann::json&, SdkKey&, LoadContext& ctx);
    static nlohmann::json write(const SdkKey& key) { return key.tag(); }
};

}  // namespace engine
