#include "collector/Record.h"

#include <nlohmann/json.hpp>

namespace collector {

const char* recordTypeName(RecordType type) {
    switch (type) {
        case RecordType::Event:
            return "event";
        case RecordType::Attribution:
            return "attribution";
        case RecordType::Dropped:
            return "dropped";
    }
    return "event";
}

std::string recordToJson(const Record& r) {
    nlohmann::ordered_json j;
    j["type"] = recordTypeName(r.type);
    if (r.type == RecordType::Event) j["name"] = r.name;
    j["time"] = r.time;
    j["seq"] = r.seq;
    j["install_id"] = r.install_id;
    j["session_id"] = r.session_id;
    j["platform"] = r.platform;
    j["version"] = r.version;
    j["scene"] = r.scene;
    j["scene_time"] = r.scene_time;
    if (r.type == RecordType::Attribution) {
        j["key_tag"] = r.key_tag;
        j["store"] = r.store;
        j["first_open"] = r.first_open;
        j["utm_source"] = r.utm_source;
        j["utm_medium"] = r.utm_medium;
        j["utm_campaign"] = r.utm_campaign;
    }
    if (r.type == RecordType::Dropped) j["count"] = r.count;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace collector
