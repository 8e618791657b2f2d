/*
 * Turns records into JSON and stored rows back into records. The column list here is the shared
 * contract: stores build their SQL from it, and recordFromRow reads by position in it.
 */
#include "collector/Record.h"

#include <nlohmann/json.hpp>
#include <sstream>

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
    // Reached only by a value outside the enumerators, so callers still get a usable string.
    return "event";
}

std::optional<RecordType> recordTypeNamed(std::string_view name) {
    for (RecordType type : {RecordType::Event, RecordType::Attribution, RecordType::Dropped})
        if (name == recordTypeName(type)) return type;
    return std::nullopt;
}

std::string recordToJson(const Record& r) {
    // The ordered type keeps the fields in the order they are set; the plain json type would sort
    // them by key.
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
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A change of order or number here must be matched in recordFromRow and in the placeholders and
// binds of SqliteStore::store.
const char* const kRecordColumns =
    "type, name, time, seq, install_id, session_id, platform, version, scene, scene_time, key_tag, store, "
    "first_open, utm_source, utm_medium, utm_campaign, count";

const std::string& recordColumnName(int column) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        std::istringstream list(kRecordColumns);
        // `std::ws` eats the blank after each comma, so the names come out bare.
        for (std::string name; std::getline(list >> std::ws, name, ',');) out.push_back(name);
        return out;
    }();
    // An index outside the list, negative ones included, throws std::out_of_range.
    return names.at(static_cast<std::size_t>(column));
}

Record recordFromRow(const StoredRow& row) {
    Record r;
    r.type = recordTypeNamed(row.text(0)).value_or(RecordType::Event);
    r.name = row.text(1);
    r.time = row.text(2);
    r.seq = row.whole(3);
    r.install_id = row.text(4);
    r.session_id = row.text(5);
    r.platform = row.text(6);
    r.version = row.text(7);
    r.scene = row.text(8);
    r.scene_time = row.real(9);
    r.key_tag = row.text(10);
    r.store = row.text(11);
    r.first_open = row.whole(12) != 0;
    r.utm_source = row.text(13);
    r.utm_medium = row.text(14);
    r.utm_campaign = row.text(15);
    r.count = row.whole(16);
    return r;
}

}  // namespace collector
