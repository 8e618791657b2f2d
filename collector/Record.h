// One record of an upload batch, as the game's services send it: an analytics event, an
// install-attribution connection, or the counter of events the device's bounded queue had to
// drop. (install_id, seq) names a record once: seq counts up per install.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace collector {

enum class RecordType { Event, Attribution, Dropped };

const char* recordTypeName(RecordType type);
// The type `name` names ("event", "attribution", "dropped"), or nullopt for any other text.
std::optional<RecordType> recordTypeNamed(std::string_view name);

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

// The columns a store keeps a record in, every type's fields (those of other types empty), in
// the order a store reads them back.
extern const char* const kRecordColumns;
// The name of column `column` of kRecordColumns ("type" is 0).
const std::string& recordColumnName(int column);

// One row a store gives back, its columns in the order of kRecordColumns.
class StoredRow {
public:
    virtual std::string text(int column) const = 0;
    virtual std::int64_t whole(int column) const = 0;
    virtual double real(int column) const = 0;

protected:
    ~StoredRow() = default;
};

// The record a stored row holds. A type the row does not name reads as an event.
Record recordFromRow(const StoredRow& row);

}  // namespace collector
