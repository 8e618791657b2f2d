/*
 * Stores batches and answers reports by sending SQL over HTTP and reading the replies as one JSON
 * object per line. The constructor creates the database before its two tables. store() looks up
 * which batch ids and (install_id, seq) pairs exist, filters the group in memory and inserts what
 * is new. Reads of the records table in report() and forEachRecord() use FINAL, so copies not yet
 * merged count once. The endpoint is the only state kept between calls.
 */
#include "collector/ClickHouseStore.h"

#include <httplib.h>

#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace collector {

namespace {

using Json = nlohmann::json;

// The backslash is escaped along with the quote because ClickHouse reads backslash escapes inside
// string literals. Otherwise a value ending in a backslash would swallow the closing quote.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// ClickHouse writes 64-bit integers in JSON as strings.
std::int64_t whole(const Json& j) {
    // Accepts both forms, so "42" and 42 give the same number; text with no leading number makes
    // stoll throw.
    if (j.is_string()) return std::stoll(j.get<std::string>());
    return j.get<std::int64_t>();
}

template <class Visit>
void forEachRow(const std::string& body, Visit visit) {
    std::istringstream lines(body);
    // Json::parse throws on empty input, so blank lines are skipped; an empty body simply means no
    // rows and no call to visit.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) visit(Json::parse(line));
}

std::string nowUtc() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // UTC, to match the DateTime('UTC') column it fills. gmtime_r writes to the local tm, so no
    // static buffer is shared between threads.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

}  // namespace

bool parseClickHouseUrl(const std::string& url, ClickHouseEndpoint& out, std::string& error) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) {
        error = "expected http://HOST[:PORT][/DATABASE]";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    ClickHouseEndpoint e;
    auto slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    if (slash != std::string::npos) {
        std::string db = rest.substr(slash + 1);
        if (!db.empty() && db.back() == '/') db.pop_back();
        if (!db.empty()) e.database = db;
    }
    // The name goes unquoted into the SQL, here and in table(), so it is held to characters that
    // need no quoting.
    for (char c : e.database) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            error = "a database name is letters, digits and _";
            return false;
        }
    }
    auto colon = hostPort.rfind(':');
    e.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) {
        std::string port = hostPort.substr(colon + 1);
        // The length and digit checks come first, so stoi sees at most 99999 and cannot throw.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) < 1 || std::stoi(port) > 65535) {
            error = "the port is a number from 1 to 65535";
            return false;
        }
        e.port = std::stoi(port);
    }
    if (e.host.empty()) {
        error = "no host";
        return false;
    }
    // Written only on success: a refused URL leaves the caller's endpoint as it was.
    out = e;
    return true;
}

ClickHouseStore::ClickHouseStore(ClickHouseEndpoint endpoint) : endpoint_(std::move(endpoint)) {
    query("CREATE DATABASE IF NOT EXISTS " + endpoint_.database);
    // The sorting key (install_id, seq) is also the key ReplacingMergeTree deduplicates on. Merges
    // never cross partitions, so in the background two copies of a record collapse only if their t
    // falls on the same day.
    query("CREATE TABLE IF NOT EXISTS " + table("records") +
          " (t DateTime('UTC'), time String, seq Int64, install_id String, type String, name String,"
          " session_id String, platform String, version String, scene String, scene_time Float64,"
          " key_tag String, store String, first_open UInt8, utm_source String, utm_medium String,"
          " utm_campaign String, count Int64, batch_id String)"
          " ENGINE = ReplacingMergeTree() PARTITION BY toYYYYMMDD(t) ORDER BY (install_id, seq)");
    query("CREATE TABLE IF NOT EXISTS " + table("batches") +
          " (batch_id String, received DateTime('UTC'), records UInt32)"
          " ENGINE = ReplacingMergeTree() ORDER BY batch_id");
}

std::string ClickHouseStore::describe() const {
    return "clickhouse http://" + endpoint_.host + ":" + std::to_string(endpoint_.port) + "/" +
           endpoint_.database;
}

std::string ClickHouseStore::table(const char* name) const { return endpoint_.database + "." + name; }

std::string ClickHouseStore::query(const std::string& sql, const std::string& data) const {
    // A client per call, so threads that query at the same time share no connection.
    httplib::Client client(endpoint_.host, endpoint_.port);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(60, 0);
    client.set_write_timeout(60, 0);
    // Statement and rows travel in one body: after INSERT ... FORMAT JSONEachRow, ClickHouse reads
    // what follows the newline as the rows.
    std::string body = sql;
    if (!data.empty()) body += "\n" + data;
    auto res = client.Post("/", body, "text/plain; charset=utf-8");
    if (!res)
        throw StoreError("clickhouse at " + endpoint_.host + ":" + std::to_string(endpoint_.port) +
                         " does not answer (" + httplib::to_string(res.error()) + ")");
    if (res->status != 200) {
        // Keeps the first line of the reply, cut to 300 bytes. With no newline, find gives npos
        // and substr takes the whole body.
        std::string why = res->body.substr(0, res->body.find('\n'));
        throw StoreError("clickhouse: " + std::to_string(res->status) + " " + why.substr(0, 300));
    }
    return res->body;
}

// Gives one outcome per batch, in the order of the input, which is how BatchWriter::run() matches
// them to its waiting requests. Two lookups fill seenBatches and stored; the loop then adds to
// both sets as it goes, so repeats within the group are caught the same way as repeats of older
// data.
std::vector<StoreOutcome> ClickHouseStore::store(const std::vector<const Batch*>& batches) {
    std::vector<StoreOutcome> outcomes(batches.size());
    // Batch ids already stored, and those earlier in this same group.
    std::set<std::string> seenBatches;
    {
        std::string ids;
        for (auto* b : batches) ids += (ids.empty() ? "" : ",") + quote(b->batch_id);
        forEachRow(query("SELECT batch_id FROM " + table("batches") + " WHERE batch_id IN (" + ids +
                         ") GROUP BY batch_id FORMAT JSONEachRow"),
                   [&](const Json& row) { seenBatches.insert(row["batch_id"].get<std::string>()); });
    }
    // The (install_id, seq) already stored within the range each install sends now.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> ranges;
    for (auto* b : batches)
        for (auto& r : b->records) {
            // One range per install keeps the WHERE clause short: seqs 7, 3 and 9 become BETWEEN 3
            // AND 9. The answer may include pairs that are not being sent now, such as seq 5,
            // which does no harm because stored is tested for exact pairs.
            auto [it, fresh] = ranges.try_emplace(r.install_id, r.seq, r.seq);
            it->second.first = std::min(it->second.first, r.seq);
            it->second.second = std::max(it->second.second, r.seq);
        }
    std::set<std::pair<std::string, std::int64_t>> stored;
    if (!ranges.empty()) {
        std::string where;
        for (auto& [install, range] : ranges)
            where += (where.empty() ? "" : " OR ") + std::string("(install_id = ") + quote(install) +
                     " AND seq BETWEEN " + std::to_string(range.first) + " AND " +
                     std::to_string(range.second) + ")";
        forEachRow(query("SELECT install_id, seq FROM " + table("records") + " WHERE " + where +
                         " GROUP BY install_id, seq FORMAT JSONEachRow"),
                   [&](const Json& row) {
                       stored.insert({row["install_id"].get<std::string>(), whole(row["seq"])});
                   });
    }

    std::string recordRows, batchRows;
    std::string received = nowUtc();
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const Batch& b = *batches[i];
        // insert().second is false when the id is already in the set, whether it came from the
        // table or from an earlier batch in this group. Of two equal ids in one group, the first
        // is stored and the second is marked duplicate.
        if (!seenBatches.insert(b.batch_id).second) {
            outcomes[i].duplicate = true;
            continue;
        }
        for (const Record& r : b.records) {
            // A known pair is left out of the insert and out of the stored count, but its batch
            // goes on and still gets its row in the batches table.
            if (!stored.insert({r.install_id, r.seq}).second) continue;
            Json row = Json::parse(recordToJson(r));
            // 2026-12-25T22:35:38.123Z becomes 2026-12-25 22:35:38: ten characters of date, a
            // space, then eight characters from position 11. The milliseconds are dropped, and a
            // time shorter than 11 characters would make substr throw.
            row["t"] = r.time.substr(0, 10) + " " + r.time.substr(11, 8);
            row["first_open"] = r.first_open ? 1 : 0;
            row["batch_id"] = b.batch_id;
            // Keys absent from the record's JSON are filled with the column type's blank value, so
            // each row sent names them.
            for (const char* key : {"name", "key_tag", "store", "utm_source", "utm_medium", "utm_campaign"})
                if (!row.contains(key)) row[key] = "";
            if (!row.contains("count")) row["count"] = 0;
            // With replace, bytes that are not valid UTF-8 are written as U+FFFD. The default
            // handler would throw and fail the whole group.
            recordRows += row.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
            ++outcomes[i].stored;
        }
        // The records figure is what the batch carried, not what was new: a batch of 10 with 4
        // known records writes 10 here and reports 6 as stored.
        batchRows +=
            Json{{"batch_id", b.batch_id}, {"received", received}, {"records", b.records.size()}}.dump() +
            "\n";
    }
    // Records first: a crash between the two inserts leaves the batch unanswered, and its
    // retry finds the records stored and stores nothing twice.
    if (!recordRows.empty()) query("INSERT INTO " + table("records") + " FORMAT JSONEachRow", recordRows);
    // Empty when every batch in the group was a duplicate; then nothing is inserted.
    if (!batchRows.empty()) query("INSERT INTO " + table("batches") + " FORMAT JSONEachRow", batchRows);
    return outcomes;
}

void ClickHouseStore::forEachRecord(const std::function<void(const Record&)>& visit) {
    std::string body = query(std::string("SELECT ") + kRecordColumns + " FROM " + table("records") +
                             " FINAL ORDER BY time, install_id, seq FORMAT JSONEachRow");
    // One JSON row, its columns by their names.
    struct Row : StoredRow {
        // Only a reference, so a Row must not outlive the JSON object it wraps. Below it is a
        // temporary used within one visit.
        const Json& j;
        explicit Row(const Json& j) : j(j) {}
        std::string text(int column) const override {
            return j.at(recordColumnName(column)).get<std::string>();
        }
        std::int64_t whole(int column) const override {
            return collector::whole(j.at(recordColumnName(column)));
        }
        double real(int column) const override { return j.at(recordColumnName(column)).get<double>(); }
    };
    forEachRow(body, [&](const Json& j) { visit(recordFromRow(Row(j))); });
}

// The figures come from separate queries, so a batch stored while they run can show in a later
// figure and not in an earlier one.
ReportData ClickHouseStore::report() {
    ReportData d;
    const std::string records = table("records") + " FINAL";
    const std::string names3 =
        "(" + quote(kPlaySceneStart) + ", " + quote(kForestFind) + ", " + quote(kResetButton) + ")";
    const std::string names2 = "(" + quote(kPlaySceneStart) + ", " + quote(kForestFind) + ")";
    forEachRow(query("SELECT toString(toDate(t)) AS day, name, count() AS n FROM " + records +
                     " WHERE type = 'event' AND name IN " + names3 +
                     " GROUP BY day, name ORDER BY day, name FORMAT JSONEachRow"),
               [&](const Json& j) {
                   d.perDay.push_back({j["day"], j["name"], whole(j["n"])});
               });
    forEachRow(
        query("SELECT platform, uniqExact(session_id) AS sessions, uniqExact(install_id) AS installs FROM " +
              records + " GROUP BY platform ORDER BY platform FORMAT JSONEachRow"),
        [&](const Json& j) {
            d.perPlatform.push_back({j["platform"], whole(j["sessions"]), whole(j["installs"])});
        });
    forEachRow(query("SELECT utm_campaign, uniqExact(install_id) AS installs FROM " + records +
                     " WHERE type = 'attribution' GROUP BY utm_campaign ORDER BY installs DESC, utm_campaign"
                     " FORMAT JSONEachRow"),
               [&](const Json& j) {
                   d.perCampaign.push_back({j["utm_campaign"], whole(j["installs"])});
               });
    // Sorted by install, session and seq, so the steps of one session reach countFindShare next to
    // each other and in the order of their numbers.
    std::vector<PlayStep> steps;
    forEachRow(
        query("SELECT install_id, session_id, name, scene, seq FROM " + records +
              " WHERE type = 'event' AND name IN " + names2 +
              " ORDER BY install_id, session_id, seq FORMAT JSONEachRow"),
        [&](const Json& j) {
            steps.push_back({j["install_id"], j["session_id"], j["name"], j["scene"], whole(j["seq"])});
        });
    d.findShare = countFindShare(steps);
    // Rows of other types add 0 to the sum, so one pass gives both the number of records and the
    // total of the dropped counts.
    forEachRow(query("SELECT count() AS n, sum(if(type = 'dropped', count, 0)) AS dropped FROM " + records +
                     " FORMAT JSONEachRow"),
               [&](const Json& j) {
                   d.records = whole(j["n"]);
                   d.dropped = whole(j["dropped"]);
               });
    // Counting distinct ids makes FINAL unnecessary here: a batch id with two unmerged rows still
    // counts once.
    forEachRow(query("SELECT uniqExact(batch_id) AS n FROM " + table("batches") + " FORMAT JSONEachRow"),
               [&](const Json& j) { d.batches = whole(j["n"]); });
    return d;
}

}  // namespace collector
