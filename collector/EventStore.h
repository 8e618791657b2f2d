// Where accepted batches are kept: one interface over the embedded store (SQLite) and the
// store for scale (ClickHouse). A store answers only once what it took is durable, keeps a
// batch id once (a replayed batch stores nothing) and a record once per (install_id, seq).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "collector/Record.h"

namespace collector {

struct StoreOutcome {
    bool duplicate = false;  // the batch id was stored before: nothing was stored
    std::size_t stored = 0;  // records newly stored (a record already stored is not counted)
};

// The report's figures, as the stores count them.
struct ReportData {
    struct DayCount {
        std::string day;  // YYYY-MM-DD, UTC
        std::string name;
        std::int64_t count = 0;
    };
    struct PlatformCount {
        std::string platform;
        std::int64_t sessions = 0, installs = 0;
    };
    struct CampaignCount {
        std::string campaign;  // "" for installs that came with none
        std::int64_t installs = 0;
    };
    struct SceneShare {
        std::string scene;
        std::int64_t starts = 0, startsWithFind = 0;
    };
    std::vector<DayCount> perDay;
    std::vector<PlatformCount> perPlatform;
    std::vector<CampaignCount> perCampaign;
    std::vector<SceneShare> findShare;
    std::int64_t records = 0, batches = 0;
    std::int64_t dropped = 0;  // events devices' full queues dropped, by their counter records
};

// One event of a play, in the order a session logged it: what the find share is counted from.
struct PlayStep {
    std::string install_id, session_id, name, scene;
    std::int64_t seq = 0;
};

class EventStore {
public:
    virtual ~EventStore() = default;
    // What the store is, for the start-up line ("sqlite /data/events.sqlite").
    virtual std::string describe() const = 0;
    // Stores the batches in one durable write; one outcome per batch, in order. Throws
    // StoreError when nothing could be stored (the caller answers 5xx, the client retries).
    virtual std::vector<StoreOutcome> store(const std::vector<const Batch*>& batches) = 0;
    // Every stored record in time order (then install, then seq).
    virtual void forEachRecord(const std::function<void(const Record&)>& visit) = 0;
    virtual ReportData report() = 0;
};

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The share of play-scene starts that go on to a find before the next start of their session:
// `steps` are the starts and finds ordered by install, session and seq.
std::vector<ReportData::SceneShare> countFindShare(const std::vector<PlayStep>& steps);

inline constexpr const char* kPlaySceneStart = "プレイシーン開始";
inline constexpr const char* kForestFind = "FT_forest発見";
inline constexpr const char* kResetButton = "リセットボタン";

}  // namespace collector
