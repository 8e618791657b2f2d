/*
 * Builds each record as ordered JSON and returns its text together with its seq. event(),
 * attribution() and dropped() take the same mutex, let common() fill the shared fields, add their
 * own and serialise through dump(). The first two also remember the scene and time, which
 * dropped() reuses because the queue that asks for it passes only a count.
 */
#include "engine/services/RecordMaker.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr std::size_t kNameBytes = 200;
constexpr std::size_t kTextBytes = 100;

// Indent -1 keeps the record on one line, as the queue's file needs. The replace handler matters
// because the default one throws on invalid UTF-8.
std::string dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Seconds with millisecond precision, as a JSON number reads them.
double millis(double seconds) {
    // JSON has no NaN or infinity, so these become 0, as negatives do. 12.34567 rounds to 12346
    // and gives 12.346.
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return std::round(seconds * 1000.0) / 1000.0;
}
}  // namespace

RecordMaker::RecordMaker(InstallIdentity& install, std::string sessionId, std::string platform,
                         std::string version)
    : install_(install),
      sessionId_(std::move(sessionId)),
      platform_(std::move(platform)),
      version_(std::move(version)) {}

const char* RecordMaker::platformName() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "desktop";
#endif
}

std::string RecordMaker::utcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::string RecordMaker::bounded(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte left out. With bytes = 2, "aé" (three bytes) would be cut before
    // the last byte of é, so end moves back to 1 and the result is "a".
    std::size_t end = bytes;
    // Back off continuation bytes (10xxxxxx) so no character is cut in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Call with mutex_ held. The order of the assignments is the order of the fields in the text. The
// returned record has its seq but no json yet: the caller dumps j after adding its own fields.
template <class J>
QueuedRecord RecordMaker::common(J& j, const char* type, const std::string* name, const std::string& scene,
                                 double sceneTime) {
    QueuedRecord r;
    r.seq = install_.nextSeq();
    j["type"] = type;
    if (name) j["name"] = bounded(*name, kNameBytes);
    j["time"] = utcNow();
    j["seq"] = r.seq;
    j["install_id"] = install_.installId();
    j["session_id"] = sessionId_;
    j["platform"] = platform_;
    j["version"] = bounded(version_, kTextBytes);
    j["scene"] = bounded(scene, kTextBytes);
    j["scene_time"] = millis(sceneTime);
    return r;
}

QueuedRecord RecordMaker::event(const std::string& name, const std::string& scene, double sceneTime) {
    std::lock_guard<std::mutex> guard(mutex_);
    lastScene_ = scene;
    lastSceneTime_ = sceneTime;
    nlohmann::ordered_json j;
    QueuedRecord r = common(j, "event", &name, scene, sceneTime);
    r.json = dump(j);
    return r;
}

QueuedRecord RecordMaker::attribution(const std::string& keyTag, const std::string& store, bool firstOpen,
                                      const std::string& scene, double sceneTime) {
    std::lock_guard<std::mutex> guard(mutex_);
    lastScene_ = scene;
    lastSceneTime_ = sceneTime;
    nlohmann::ordered_json j;
    QueuedRecord r = common(j, "attribution", nullptr, scene, sceneTime);
    const Campaign& c = install_.campaign();
    j["key_tag"] = bounded(keyTag, kTextBytes);
    j["store"] = bounded(store, kTextBytes);
    j["first_open"] = firstOpen;
    j["utm_source"] = bounded(c.source, kTextBytes);
    j["utm_medium"] = bounded(c.medium, kTextBytes);
    j["utm_campaign"] = bounded(c.campaign, kTextBytes);
    r.json = dump(j);
    return r;
}

// The queue calls this while holding its own mutex, so nothing here may call back into the queue.
QueuedRecord RecordMaker::dropped(std::uint64_t count) {
    std::lock_guard<std::mutex> guard(mutex_);
    nlohmann::ordered_json j;
    QueuedRecord r = common(j, "dropped", nullptr, lastScene_, lastSceneTime_);
    j["count"] = count;
    r.json = dump(j);
    return r;
}

}  // namespace engine
