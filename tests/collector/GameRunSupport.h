// The headless game as a process pointed at a collector: its data folder with a
// settings.json naming the endpoint, a scripted forest play, and what the game kept locally
// (every record it made is also a line of analytics.jsonl or attribution.jsonl).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

#include "CollectorTestSupport.h"

namespace test {

inline const std::string kAttributionKey = "sk-live-e2e-5b7c19d2a0";

// The menu to forest stage 1, a reset, the five differences, the clear and stage 2's start:
// an attribution record, then 8 events (and a reset more for each extra).
inline std::string forestPlay(int extraResets = 0) {
    std::string s =
        "wait 0.5\nclick Start Button\nwait 0.2\nclick Forest Button\nwait 0.2\nclick Forest Stage 1 Button\n"
        "wait 5\ntap-object axe(Fake)\nwait 0.7\nclick Reset Button\nwait 0.7\n";
    for (int i = 0; i < extraResets; ++i) s += "click Reset Button\nwait 0.1\n";
    s += "tap-object banana(Fake)\nwait 0.7\ntap-object butterfly(True)\nwait 0.7\ntap-object pigeon(Fake)\n"
         "wait 0.7\ntap-object shovel(Fake)\nwait 9\n";
    return s;
}

inline void pointGameAt(const std::filesystem::path& gameDir, int port, const std::string& token) {
    std::filesystem::create_directories(gameDir);
    std::ofstream(gameDir / "settings.json") << nlohmann::json{
        {"analytics_url", "http://127.0.0.1:" + std::to_string(port) + "/v1/batch"},
        {"analytics_token", token}}.dump();
}

// Runs `spotfake sim` on a script to its end; its log.
inline std::string runGame(const std::filesystem::path& gameDir, const std::string& script) {
    std::ofstream(gameDir / "script.txt") << script;
    return capture("SPOTFAKE_ATTRIBUTION_KEY='" + kAttributionKey + "' " + std::string(SPOTFAKE_BINARY) +
                   " sim '" + (gameDir / "script.txt").string() + "' --data-dir '" + gameDir.string() +
                   "' 2>&1");
}

inline std::size_t lineCount(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) ++n;
    return n;
}

// The records the game made in that folder, by its own local files.
inline std::size_t recordsMade(const std::filesystem::path& gameDir) {
    return lineCount(gameDir / "analytics.jsonl") + lineCount(gameDir / "attribution.jsonl");
}

// A loopback port nothing listens on (just now).
inline int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace test
