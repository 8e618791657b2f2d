/*
 * Turns the text of one batch into a Batch, or into nullopt with a reason that names the offending
 * field. parseBatch checks the size, has parseStrict build the JSON tree, reads the batch's own
 * fields through Fields, then hands each element of the records array to readRecord. A failed
 * check at any level throws Refused, which parseBatch catches along with the JSON library's
 * exceptions, so one bad record refuses the whole batch. Each object must be read completely
 * before noneLeft is called on its Fields, since that call treats whatever was not read as
 * unknown.
 */
#include "collector/BatchParser.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <vector>

namespace collector {

namespace {

using Json = nlohmann::json;

// The wire format is three levels deep (batch, records, record); anything deeper is refused
// while parsing, before it costs memory.
constexpr int kMaxDepth = 3;

// A type of its own lets parseBatch pass this text on as it is, while the library's errors get a
// "not JSON" prefix.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses JSON, refusing a key given twice in one object and nesting past kMaxDepth.
Json parseStrict(std::string_view body) {
    // A stack with one set of keys per object still open, innermost last, so two records may both
    // have "type" while one record may not have it twice.
    std::vector<std::set<std::string>> keys;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // The batch starts at depth 0, its array at 1, a record at 2, and the record's keys and
        // values are at 3. An object inside a record is refused at its first key, depth 4; an
        // empty one gets past here and fails the field checks instead.
        if (depth > kMaxDepth) throw Refused("nested deeper than the batch format");
        switch (event) {
            case Json::parse_event_t::object_start:
                keys.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                keys.pop_back();
                break;
            case Json::parse_event_t::key:
                // The finished tree holds one value per key, so a repeat can be seen only during
                // the parse.
                if (!keys.back().insert(parsed.get<std::string>()).second)
                    throw Refused("the key \"" + parsed.get<std::string>() + "\" is given twice");
                break;
            default:
                break;
        }
        // Returning false would drop the value from the tree.
        return true;
    };
    return Json::parse(body.begin(), body.end(), callback);
}

const char* kindOf(const Json& j) {
    if (j.is_object()) return "an object";
    if (j.is_array()) return "an array";
    if (j.is_string()) return "a string";
    if (j.is_boolean()) return "true or false";
    if (j.is_null()) return "null";
    return "a number";
}

// Reads the fields of one JSON object; every field read is ticked off, and what is left at
// the end is an unknown field.
class Fields {
public:
    // Keeps a reference, so the object must outlive this reader. An empty where means the batch
    // itself.
    Fields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

    const Json* find(const char* key) {
        auto it = object_.find(key);
        if (it == object_.end()) return nullptr;
        read_.insert(key);
        return &*it;
    }
    const Json& need(const char* key) {
        const Json* j = find(key);
        if (!j) fail(key, "missing");
        return *j;
    }
    std::string text(const char* key, std::size_t maxBytes, bool required = true) {
        // An optional field that is absent reads as "", the same as one given empty.
        const Json* j = required ? &need(key) : find(key);
        if (!j) return "";
        if (!j->is_string()) fail(key, std::string("expected a string, found ") + kindOf(*j));
        std::string s = j->get<std::string>();
        // Counts UTF-8 bytes, not characters: "é" takes two.
        if (s.size() > maxBytes) fail(key, "longer than " + std::to_string(maxBytes) + " bytes");
        return s;
    }
    std::string hex(const char* key, std::size_t digits) {
        // The digit count doubles as the size limit, so 33 digits for 32 are reported as too long
        // and 31 as not hex.
        std::string s = text(key, digits);
        if (!isLowerHex(s, digits)) fail(key, "expected " + std::to_string(digits) + " lowercase hex digits");
        return s;
    }
    std::int64_t whole(const char* key, std::int64_t least) {
        const Json& j = need(key);
        // Up to 2^53 a double holds every whole number exactly.
        constexpr std::int64_t most = std::int64_t(1) << 53;
        // Large unsigned values are ruled out before the signed read below, where 2^64 - 1 would
        // turn into -1. A number written 5.0 is not an integer here and is refused.
        bool ok = j.is_number_integer() &&
                  !(j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(most));
        if (ok) {
            std::int64_t v = j.get<std::int64_t>();
            if (v >= least && v <= most) return v;
        }
        fail(key, "expected a whole number from " + std::to_string(least) + " to 2^53");
        return 0;
    }
    double seconds(const char* key) {
        const Json& j = need(key);
        // The type is tested first because reading a string as a double throws the library's own
        // error, which would lose the field's name.
        if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0)
            fail(key, "expected a number of seconds, 0 or more");
        return j.get<double>();
    }
    bool flag(const char* key) {
        const Json& j = need(key);
        if (!j.is_boolean()) fail(key, std::string("expected true or false, found ") + kindOf(j));
        return j.get<bool>();
    }
    void noneLeft() {
        for (auto& [key, value] : object_.items())
            if (!read_.count(key)) fail(key.c_str(), "unknown field");
    }
    [[noreturn]] void fail(const char* key, const std::string& what) {
        // Gives "records[3].seq: missing" inside a record and "game: missing" at the top.
        throw Refused(where_ + (where_.empty() ? "" : ".") + key + ": " + what);
    }

private:
    const Json& object_;
    std::string where_;
    std::set<std::string> read_;
};

// Reads the fields common to all records, then those of its type. A field of another type is left
// unread, so a "count" in an event is refused as unknown.
Record readRecord(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Refused(where + ": expected an object, found " + kindOf(j));
    Fields f(j, where);
    Record r;
    auto type = recordTypeNamed(f.text("type", kMaxTextBytes));
    if (!type) f.fail("type", "expected \"event\", \"attribution\" or \"dropped\"");
    r.type = *type;
    r.time = f.text("time", kMaxTextBytes);
    if (!isUtcMillisTime(r.time))
        f.fail("time", "expected UTC time with milliseconds, e.g. 2026-12-25T22:35:38.123Z");
    r.seq = f.whole("seq", 0);
    r.install_id = f.hex("install_id", 32);
    r.session_id = f.hex("session_id", 32);
    r.platform = f.text("platform", kMaxTextBytes);
    if (r.platform != "desktop" && r.platform != "web") f.fail("platform", "expected \"desktop\" or \"web\"");
    r.version = f.text("version", kMaxTextBytes);
    r.scene = f.text("scene", kMaxTextBytes);
    r.scene_time = f.seconds("scene_time");
    switch (r.type) {
        case RecordType::Event:
            r.name = f.text("name", kMaxNameBytes);
            if (r.name.empty()) f.fail("name", "empty");
            break;
        case RecordType::Attribution:
            r.key_tag = f.hex("key_tag", 8);
            r.store = f.text("store", kMaxTextBytes);
            r.first_open = f.flag("first_open");
            r.utm_source = f.text("utm_source", kMaxTextBytes, false);
            r.utm_medium = f.text("utm_medium", kMaxTextBytes, false);
            r.utm_campaign = f.text("utm_campaign", kMaxTextBytes, false);
            break;
        case RecordType::Dropped:
            // Starts at 1, unlike seq: a dropped record that counts nothing is refused.
            r.count = f.whole("count", 1);
            break;
    }
    f.noneLeft();
    return r;
}

// The month must already be 1 to 12, as it indexes the table. 2000 is a leap year and 2100 is not.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

bool isLowerHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isUtcMillisTime(std::string_view t) {
    // YYYY-MM-DDTHH:MM:SS.mmmZ
    static const char* shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    // The shape has 24 characters, so this check keeps the loop inside both strings.
    if (t.size() != 24) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (shape[i] == 'd' ? !(t[i] >= '0' && t[i] <= '9') : t[i] != shape[i]) return false;
    }
    // Relies on the loop above having proved these places to be digits; no sign or space can reach
    // it.
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) v = v * 10 + (t[at + i] - '0');
        return v;
    };
    int year = num(0, 4), month = num(5, 2), day = num(8, 2);
    // Years the stores' date types hold.
    if (year < 1970 || year > 2105 || month < 1 || month > 12) return false;
    // Needs the month check above to have passed. February 29 is refused in 2100.
    if (day < 1 || day > daysInMonth(year, month)) return false;
    // A leap second, :60, is refused. Milliseconds need no check, as three digits cannot exceed
    // 999.
    return num(11, 2) <= 23 && num(14, 2) <= 59 && num(17, 2) <= 59;
}

// The reason is written only on refusal and keeps its old text on success.
std::optional<Batch> parseBatch(std::string_view body, std::string& reason) {
    try {
        // Comes before the parse, so an oversized body costs no tree.
        if (body.size() > kMaxBatchBytes) throw Refused("larger than 1 MiB");
        Json j = parseStrict(body);
        if (!j.is_object()) throw Refused(std::string("expected a JSON object, found ") + kindOf(j));
        Fields f(j, "");
        Batch b;
        b.batch_id = f.hex("batch_id", 32);
        b.game = f.text("game", kMaxTextBytes);
        if (b.game != kGameName) f.fail("game", std::string("expected \"") + kGameName + "\"");
        const Json& records = f.need("records");
        if (!records.is_array())
            f.fail("records", std::string("expected an array, found ") + kindOf(records));
        if (records.empty()) f.fail("records", "empty");
        if (records.size() > kMaxBatchRecords)
            f.fail("records", "more than " + std::to_string(kMaxBatchRecords) + " records");
        // Checked before the records are read, so an unknown field of the batch is reported ahead
        // of any fault in a record.
        f.noneLeft();
        b.records.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            b.records.push_back(readRecord(records[i], "records[" + std::to_string(i) + "]"));
        return b;
    } catch (const Refused& e) {
        reason = e.what();
    } catch (const Json::exception& e) {
        reason = std::string("not JSON: ") + e.what();
    }
    return std::nullopt;
}

}  // namespace collector
