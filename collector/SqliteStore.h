// The embedded store: one SQLite file in the data folder (events.sqlite), in WAL mode with
// full syncs, so a batch that was answered 2xx survives a kill of the collector or of the
// machine. A batch is one transaction: its id, then its records, each once per
// (install_id, seq).
#pragma once

#include <filesystem>
#include <mutex>

#include "collector/EventStore.h"

struct sqlite3;

namespace collector {

class SqliteStore : public EventStore {
public:
    // Opens (or makes) DIR/events.sqlite; throws StoreError when it cannot.
    explicit SqliteStore(const std::filesystem::path& dir);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::string describe() const override;
    std::vector<StoreOutcome> store(const std::vector<const Batch*>& batches) override;
    void forEachRecord(const std::function<void(const Record&)>& visit) override;
    ReportData report() override;

private:
    // Writes go through one connection, reads (the report, the export) through another, so a
    // long report never holds up the batches: WAL lets a reader see the last commit while the
    // writer goes on.
    sqlite3* db_ = nullptr;
    sqlite3* readDb_ = nullptr;
    std::filesystem::path file_;
    std::mutex mutex_, readMutex_;
};

}  // namespace collector
