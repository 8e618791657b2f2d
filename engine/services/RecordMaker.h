// RecordMaker: the records the client sends, each with the properties it attaches by
// itself, in the order the collector reads them:
//
//   type, [name,] time (UTC, RFC 3339 with milliseconds), seq, install_id, session_id,
//   platform ("desktop" or "web"), version, scene, scene_time (seconds since it loaded),
//   then the type's own: attribution: key_tag, store, first_open, utm_source, utm_medium,
//   utm_campaign; dropped: count.
//
// Names are cut to 200 bytes and other texts to 100, on a character boundary; bytes that
// are not UTF-8 become U+FFFD. Nothing else is sent: no parameters, nothing of the machine.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/services/InstallIdentity.h"
#include "engine/services/RecordQueue.h"

namespace engine {

class RecordMaker {
public:
    RecordMaker(InstallIdentity& install, std::string sessionId, std::string platform, std::string version);

    QueuedRecord event(const std::string& name, const std::string& scene, double sceneTime);
    QueuedRecord attribution(const std::string& keyTag, const std::string& store, bool firstOpen,
                             const std::string& scene, double sceneTime);
    // In the scene of the last record made.
    QueuedRecord dropped(std::uint64_t count);

    const std::string& sessionId() const { return sessionId_; }

    // Now as 2026-12-25T22:35:38.123Z.
    static std::string utcNow();
    // `text` cut to at most `bytes` bytes, never inside a character.
    static std::string bounded(const std::string& text, std::size_t bytes);
    // The platform this build runs on: "web" in a browser, else "desktop".
    static const char* platformName();

private:
    template <class J>
    QueuedRecord common(J& j, const char* type, const std::string* name, const std::string& scene,
                        double sceneTime);

    InstallIdentity& install_;
    std::string sessionId_, platform_, version_;
    std::mutex mutex_;
    std::string lastScene_;
    double lastSceneTime_ = 0;
};

}  // namespace engine
