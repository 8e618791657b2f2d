// InstallIdentity: who this install is, kept in install.json of the data folder:
//
//   {"install_id": "32 hex", "seq_reserved": N, "first_open_sent": false,
//    "utm_source": "", "utm_medium": "", "utm_campaign": ""}
//
// The install id is random, made at the first run with uploads on; it is never derived
// from the machine or the player. Record numbers (seq) count up per install and are never
// handed out twice: a run reserves a block of them in the file before using any, so a
// crash leaves a gap, never a repeat; and a run starts no lower than the clock's
// microseconds since 1970 (below 2^53 until the year 2255, so any JSON reader holds it), so
// even a reservation the disk never kept (a page closed before the browser stored it)
// cannot make a later run repeat a number. The campaign is the one the install was first
// opened with (on the page, the address's utm_ parameters), captured then and kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace engine {

struct Campaign {
    std::string source, medium, campaign;  // utm_source, utm_medium, utm_campaign
};

// {"utm_source": "...", "utm_medium": "...", "utm_campaign": "..."} (the page's address, read
// by web/pre.js); a missing or odd field reads as "".
Campaign campaignFromJson(const std::string& text);

class InstallIdentity {
public:
    static constexpr std::uint64_t kSeqBlock = 100;
    using ErrorSink = std::function<void(const std::string&)>;

    // Reads the install of `dataDir`, or makes one with `firstVisit` as its campaign. A file
    // that cannot be read as one is moved aside (install.json.corrupt-UNIXTIME) with an
    // error line, and a new install is made.
    InstallIdentity(std::filesystem::path dataDir, const Campaign& firstVisit, ErrorSink error);

    const std::string& installId() const { return installId_; }
    const Campaign& campaign() const { return campaign_; }
    // The next record number. Thread-safe.
    std::uint64_t nextSeq();
    // True for the install's first attribution record only (then kept as sent).
    bool takeFirstOpen();
    // Numbers below `n` are taken (records already queued hold them).
    void seqAtLeast(std::uint64_t n);

private:
    bool save(std::uint64_t reserved, bool firstOpenSent);  // under mutex_

    std::filesystem::path file_;
    std::filesystem::path dataDir_;
    ErrorSink error_;
    std::mutex mutex_;
    std::string installId_;
    Campaign campaign_;
    std::uint64_t next_ = 0;      // the next number to hand out
    std::uint64_t reserved_ = 0;  // numbers below this are reserved on disk
    bool firstOpenSent_ = false;
    bool saveFailed_ = false;
};

}  // namespace engine
