// The store for scale: ClickHouse over its HTTP interface. Records go to a ReplacingMergeTree
// table partitioned by day and ordered by (install_id, seq), so a record sent twice (two
// collectors racing, a batch retried after a crash between its two inserts) collapses to one
// when parts merge, and every read says FINAL to see it once before that. Batch ids go to a
// table of their own that answers "duplicate" for a replayed batch. An insert is answered by
// ClickHouse once its part is on disk.
#pragma once

#include <string>

#include "collector/EventStore.h"

namespace collector {

struct ClickHouseEndpoint {
    std::string host;
    int port = 8123;
    std::string database = "spotfake";
};

// "http://HOST[:PORT][/DATABASE]"; false with a reason for anything else.
bool parseClickHouseUrl(const std::string& url, ClickHouseEndpoint& out, std::string& error);

class ClickHouseStore : public EventStore {
public:
    // Makes the database and tables when missing; throws StoreError when ClickHouse does not
    // answer.
    explicit ClickHouseStore(ClickHouseEndpoint endpoint);

    std::string describe() const override;
    std::vector<StoreOutcome> store(const std::vector<const Batch*>& batches) override;
    void forEachRecord(const std::function<void(const Record&)>& visit) override;
    ReportData report() override;

    // One statement; its answer's body. Throws StoreError with ClickHouse's reason.
    std::string query(const std::string& sql, const std::string& data = "") const;

private:
    std::string table(const char* name) const;
    ClickHouseEndpoint endpoint_;
};

}  // namespace collector
