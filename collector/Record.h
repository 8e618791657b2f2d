// One record of an upload batch, as the game's services send it: an analytics event, an
// install-attribution connection, or the counter of events the device's bounded queue had to
// drop. (install_id, seq) names a record once: seq counts up per install.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace collector {

enum class RecordType { Event, Attribution, Dropped };

const char* recordTypeName(RecordType type);

struct Record {
    RecordType type = RecordType::Event;
    std::string time;  // RFC 3339 UTC with milliseconds, as sent: "2026-12-25T22:35:38.123Z"
    std::int64_t seq = 0;
    std::string install_id;
    std::string session_id;
    std::string platform;  // "desktop" or "web"
    std::string version;
    std::string scene;
    double scene_time = 0;
    // event
    std::string name;
    // attribution
    std::string key_tag;
    std::string store;
    bool first_open = false;
    std::string utm_source, utm_medium, utm_campaign;
    // dropped
    std::int64_t count = 0;
};

struct Batch {
    std::string batch_id;  // 32 lowercase hex digits, kept by the client across retries
    std::string game;
    std::vector<Record> records;
};

// The record as one JSON object with the fields of its type, in the order the game sends them.
std::string recordToJson(const Record& record);

}  // namespace collector
