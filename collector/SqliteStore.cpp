/*
 * Keeps batches and records in one SQLite file through two connections: one that writes, guarded
 * by `mutex_`, and a read-only one for the report and the record walk, guarded by `readMutex_`. A
 * write goes through one transaction per call, in which the tables' primary keys decide what is a
 * duplicate. Reads turn rows into records or into the report's counts. SQLite errors raised by the
 * helpers become StoreError, and an open transaction is rolled back before the error goes on to
 * the caller.
 */
#include "collector/SqliteStore.h"

#include <sqlite3.h>

namespace collector {

namespace {

// Run at each start, hence IF NOT EXISTS. The two primary keys are what makes INSERT OR IGNORE
// skip a known batch or record. In a table without rowid an index also carries the primary key, so
// records_by_time can give the time, install_id, seq order of forEachRecord without a sort.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS batches (
  batch_id TEXT PRIMARY KEY,
  received TEXT NOT NULL,
  records INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS records (
  install_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  type TEXT NOT NULL,
  name TEXT NOT NULL,
  time TEXT NOT NULL,
  session_id TEXT NOT NULL,
  platform TEXT NOT NULL,
  version TEXT NOT NULL,
  scene TEXT NOT NULL,
  scene_time REAL NOT NULL,
  key_tag TEXT NOT NULL,
  store TEXT NOT NULL,
  first_open INTEGER NOT NULL,
  utm_source TEXT NOT NULL,
  utm_medium TEXT NOT NULL,
  utm_campaign TEXT NOT NULL,
  count INTEGER NOT NULL,
  batch_id TEXT NOT NULL,
  PRIMARY KEY (install_id, seq)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS records_by_time ON records (time);
)sql";

// A prepared statement, finalised with its scope.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        // When this throws, the destructor does not run, but SQLite leaves `stmt_` null on
        // failure, so nothing leaks.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int i, const std::string& s) {
        // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT
        // makes SQLite copy the text, so a temporary string may be passed.
        sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    // True while there is a row; throws on an error.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    void reset() {
        // A statement that has been stepped must be reset before it takes new values. Clearing the
        // bindings sets them to NULL, so no value of the previous row carries over.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::string text(int i) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        // The length is asked for after the text, since fetching the text may convert the value.
        // NULL reads as an empty string. The copy is needed because SQLite's pointer lasts only
        // until the next step.
        return p ? std::string(p, sqlite3_column_bytes(stmt_, i)) : std::string();
    }
    std::int64_t integer(int i) { return sqlite3_column_int64(stmt_, i); }
    double real(int i) { return sqlite3_column_double(stmt_, i); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before it is freed.
        std::string why = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreError("sqlite: " + why);
    }
}

sqlite3* open(const std::filesystem::path& file, int flags) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one
    // handle at the same time; the store's two mutexes see to that.
    if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        // A failed open usually still hands back a handle, which has to be closed; it is null only
        // when memory ran out, and closing null does nothing.
        sqlite3_close(db);
        throw StoreError("cannot open " + file.string() + ": " + why);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

std::string nowUtc() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& dir) : file_(dir / "events.sqlite") {
    std::error_code ec;
    // An error here is not reported by itself; if the directory is unusable, the open that follows
    // fails and names the file.
    std::filesystem::create_directories(dir, ec);
    db_ = open(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        // WAL lets the report read while batches are written; FULL syncs the log at every
        // commit, so an answered batch outlives a power cut as well as a kill.
        run(db_, "PRAGMA journal_mode=WAL");
        run(db_, "PRAGMA synchronous=FULL");
        run(db_, kSchema);
        // Opened last, because a read-only connection cannot create the file or the tables.
        readDb_ = open(file_, SQLITE_OPEN_READONLY);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the first connection is closed
        // here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(readDb_);
    sqlite3_close(db_);
}

std::string SqliteStore::describe() const { return "sqlite " + file_.string(); }

// Either the whole list is committed or, on an exception, none of it. The pointers must not be
// null.
std::vector<StoreOutcome> SqliteStore::store(const std::vector<const Batch*>& batches) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<StoreOutcome> outcomes(batches.size());
    // Takes the write lock at once, so any wait for another writer happens here and not halfway
    // through the inserts.
    run(db_, "BEGIN IMMEDIATE");
    try {
        Statement addBatch(db_,
                           "INSERT OR IGNORE INTO batches (batch_id, received, records) VALUES (?, ?, ?)");
        Statement addRecord(db_,
                            std::string("INSERT OR IGNORE INTO records (") + kRecordColumns +
                                ", batch_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        std::string received = nowUtc();
        for (std::size_t i = 0; i < batches.size(); ++i) {
            const Batch& b = *batches[i];
            addBatch.reset();
            addBatch.bind(1, b.batch_id);
            addBatch.bind(2, received);
            addBatch.bind(3, std::int64_t(b.records.size()));
            addBatch.step();
            // No row changed means the batch id was already there, from an earlier call or from
            // earlier in this list: for ids A, B, A the third is a duplicate. Its records are
            // skipped.
            if (sqlite3_changes(db_) == 0) {
                outcomes[i].duplicate = true;
                continue;
            }
            for (const Record& r : b.records) {
                addRecord.reset();
                // Parameter n holds column n - 1 of kRecordColumns, and the last one, 18, is the
                // batch id.
                addRecord.bind(1, std::string(recordTypeName(r.type)));
                addRecord.bind(2, r.name);
                addRecord.bind(3, r.time);
                addRecord.bind(4, r.seq);
                addRecord.bind(5, r.install_id);
                addRecord.bind(6, r.session_id);
                addRecord.bind(7, r.platform);
                addRecord.bind(8, r.version);
                addRecord.bind(9, r.scene);
                addRecord.bind(10, r.scene_time);
                addRecord.bind(11, r.key_tag);
                addRecord.bind(12, r.store);
                addRecord.bind(13, std::int64_t(r.first_open));
                addRecord.bind(14, r.utm_source);
                addRecord.bind(15, r.utm_medium);
                addRecord.bind(16, r.utm_campaign);
                addRecord.bind(17, r.count);
                addRecord.bind(18, b.batch_id);
                addRecord.step();
                // Adds 1 for a new record and 0 for a known (install_id, seq): a new batch of 5
                // records with 2 known ones ends with `stored` 3 and `duplicate` false.
                outcomes[i].stored += std::size_t(sqlite3_changes(db_));
            }
        }
        run(db_, "COMMIT");
    } catch (...) {
        // Both statements are already finalised at this point. The result is ignored so that the
        // first error is the one the caller sees.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return outcomes;
}

void SqliteStore::forEachRecord(const std::function<void(const Record&)>& visit) {
    // Held while `visit` runs, so `visit` must not call back into forEachRecord or report(), which
    // take the same mutex.
    std::lock_guard<std::mutex> lock(readMutex_);
    Statement q(readDb_,
                std::string("SELECT ") + kRecordColumns + " FROM records ORDER BY time, install_id, seq");
    // The statement's current row, column for column.
    struct Row : StoredRow {
        Statement& q;
        explicit Row(Statement& q) : q(q) {}
        std::string text(int column) const override { return q.text(column); }
        std::int64_t whole(int column) const override { return q.integer(column); }
        double real(int column) const override { return q.real(column); }
    } row(q);
    while (q.step()) visit(recordFromRow(row));
}

ReportData SqliteStore::report() {
    std::lock_guard<std::mutex> lock(readMutex_);
    ReportData d;
    // One read transaction: every figure comes from the same moment.
    run(readDb_, "BEGIN");
    try {
        {
            // The first ten characters of the time are the day: "2026-12-25T22:35:38.123Z" counts
            // under "2026-12-25".
            Statement q(readDb_,
                        "SELECT substr(time, 1, 10) AS day, name, count(*) FROM records WHERE type = 'event' "
                        "AND name IN (?, ?, ?) GROUP BY day, name ORDER BY day, name");
            q.bind(1, std::string(kPlaySceneStart));
            q.bind(2, std::string(kForestFind));
            q.bind(3, std::string(kResetButton));
            while (q.step()) d.perDay.push_back({q.text(0), q.text(1), q.integer(2)});
        }
        {
            Statement q(
                readDb_,
                "SELECT platform, count(DISTINCT install_id || session_id), count(DISTINCT install_id) "
                "FROM records GROUP BY platform ORDER BY platform");
            while (q.step()) d.perPlatform.push_back({q.text(0), q.integer(1), q.integer(2)});
        }
        {
            // Sorted by the second result column, most installs first, with ties in campaign
            // order. An install with records for two campaigns counts once in each.
            Statement q(
                readDb_,
                "SELECT utm_campaign, count(DISTINCT install_id) FROM records WHERE type = 'attribution' "
                "GROUP BY utm_campaign ORDER BY 2 DESC, 1");
            while (q.step()) d.perCampaign.push_back({q.text(0), q.integer(1)});
        }
        {
            // countFindShare closes a visit when the session changes, so the rows of a session
            // must come together and in seq order.
            Statement q(readDb_,
                        "SELECT install_id, session_id, name, scene, seq FROM records WHERE type = 'event' "
                        "AND name IN (?, ?) ORDER BY install_id, session_id, seq");
            q.bind(1, std::string(kPlaySceneStart));
            q.bind(2, std::string(kForestFind));
            std::vector<PlayStep> steps;
            while (q.step()) steps.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.integer(4)});
            d.findShare = countFindShare(steps);
        }
        {
            // With no dropped records sum() gives NULL, which coalesce turns into 0.
            Statement q(readDb_,
                        "SELECT (SELECT count(*) FROM records), (SELECT count(*) FROM batches), "
                        "(SELECT coalesce(sum(count), 0) FROM records WHERE type = 'dropped')");
            if (q.step()) {
                d.records = q.integer(0);
                d.batches = q.integer(1);
                d.dropped = q.integer(2);
            }
        }
        // Ends the snapshot; left open, it would make the next BEGIN on this connection fail.
        run(readDb_, "COMMIT");
    } catch (...) {
        sqlite3_exec(readDb_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return d;
}

}  // namespace collector
