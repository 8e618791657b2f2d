/*
 * Loads or creates the install's record and hands out record numbers from it. The constructor
 * reads the file, picks the starting number and reserves a block; nextSeq() then counts in memory
 * and goes back to the file when the block is used up. save() writes the whole record each time
 * and moves reserved_ only on success. mutex_ guards the numbers and flags between threads, while
 * FolderLock is there for other processes.
 */
#include "engine/services/InstallIdentity.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/services/FolderLock.h"
#include "engine/services/LineFile.h"
#include "engine/services/RandomId.h"

namespace engine {

namespace {

bool isHexId(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Campaign campaignFromJson(const std::string& json) {
    // With exceptions off, bad JSON yields a discarded value, which is no object and so gives an
    // empty campaign.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return {};
    return {text(j, "utm_source"), text(j, "utm_medium"), text(j, "utm_campaign")};
}

InstallIdentity::InstallIdentity(std::filesystem::path dataDir, const Campaign& firstVisit, ErrorSink error)
    : file_(dataDir / "install.json"), dataDir_(std::move(dataDir)), error_(std::move(error)) {
    std::lock_guard<std::mutex> guard(mutex_);
    FolderLock lock(dataDir_);
    std::error_code ec;
    bool exists = std::filesystem::exists(file_, ec);
    if (exists) {
        std::ifstream in(file_, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
        auto seq = j.is_object() ? j.find("seq_reserved") : j.end();
        // The id and the number must both be valid; a negative or fractional seq_reserved is
        // refused like a missing one. installId_ then stays empty, which is what makes a new
        // install below.
        if (j.is_object() && isHexId(text(j, "install_id")) && seq != j.end() && seq->is_number_unsigned()) {
            installId_ = text(j, "install_id");
            next_ = seq->get<std::uint64_t>();
            firstOpenSent_ = j.value("first_open_sent", false);
            campaign_ = {text(j, "utm_source"), text(j, "utm_medium"), text(j, "utm_campaign")};
        } else {
            auto aside = file_;
            aside += ".corrupt-" + std::to_string(std::time(nullptr));
            std::filesystem::rename(file_, aside, ec);
            error_("install.json: unreadable; moved aside as " + aside.filename().string() +
                   ", and a new install id is made");
        }
    }
    if (installId_.empty()) {
        installId_ = randomId();
        campaign_ = firstVisit;
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto floor = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    // Takes the larger of the file's number and the clock, so a clock set back cannot lower it; a
    // clock before 1970 is ignored.
    if (floor > 0) next_ = std::max<std::uint64_t>(next_, static_cast<std::uint64_t>(floor));
    // Nothing counts as reserved until save() succeeds. If it fails, next_ is not below reserved_,
    // so nextSeq() tries to reserve again.
    reserved_ = next_;
    save(next_ + kSeqBlock, firstOpenSent_);
}

bool InstallIdentity::save(std::uint64_t reserved, bool firstOpenSent) {
    nlohmann::ordered_json j;
    j["install_id"] = installId_;
    j["seq_reserved"] = reserved;
    j["first_open_sent"] = firstOpenSent;
    j["utm_source"] = campaign_.source;
    j["utm_medium"] = campaign_.medium;
    j["utm_campaign"] = campaign_.campaign;
    std::string why;
    if (!replaceFileAtomically(file_, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                               why)) {
        // Numbers go on being handed out from memory; the next save tries again.
        if (!saveFailed_)
            error_("install.json: cannot write (" + why + "); tried again with the next record");
        saveFailed_ = true;
        return false;
    }
    saveFailed_ = false;
    // Memory follows the file: these change only after the new record has replaced the old one.
    reserved_ = reserved;
    firstOpenSent_ = firstOpenSent;
    return true;
}

std::uint64_t InstallIdentity::nextSeq() {
    std::lock_guard<std::mutex> guard(mutex_);
    // With next_ at 1000 and 1100 reserved, 1000 to 1099 are handed out from memory; at 1100 the
    // next block is reserved, up to 1200.
    if (next_ >= reserved_) {
        // Another process on this folder may have reserved since: take the larger.
        FolderLock lock(dataDir_);
        std::ifstream in(file_, std::ios::binary);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        // A file that now holds another install's id says nothing about this one's numbers, so its
        // reservation is ignored.
        if (j.is_object() && text(j, "install_id") == installId_) {
            auto seq = j.find("seq_reserved");
            if (seq != j.end() && seq->is_number_unsigned())
                next_ = std::max(next_, seq->get<std::uint64_t>());
        }
        save(next_ + kSeqBlock, firstOpenSent_);
    }
    return next_++;
}

bool InstallIdentity::takeFirstOpen() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (firstOpenSent_) return false;
    FolderLock lock(dataDir_);
    // seqAtLeast() may have moved next_ past reserved_, so the larger is written.
    save(std::max(reserved_, next_), true);
    firstOpenSent_ = true;  // in memory at least, even if the file refused it
    return true;
}

void InstallIdentity::seqAtLeast(std::uint64_t n) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Only ever moves forward. If this passes reserved_, the next nextSeq() reserves a new block
    // before it hands out a number.
    if (n > next_) next_ = n;
}

}  // namespace engine
