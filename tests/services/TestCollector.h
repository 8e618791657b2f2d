// TestCollector: a stand-in collector for the uploader's tests, a cpp-httplib server on
// 127.0.0.1 at a port of the system's choosing. It keeps every request it gets and answers
// from a script of replies (then 200 {"stored": N} once the script is used up).
#pragma once

#include "engine/core/EngineConfig.h"
#include "services/ServicesTestSupport.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace servicestest {

struct Reply {
    Reply(int status = 200, std::string body = "", int retryAfter = -1)
        : status(status), body(std::move(body)), retryAfter(retryAfter) {}
    int status;
    std::string body;  // empty: {"stored": N} for a 2xx
    int retryAfter;    // a Retry-After header when >= 0
};

struct Received {
    std::string authorization, contentType, path;
    nlohmann::json body;
};

class TestCollector {
public:
    TestCollector() {
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                Received r;
                r.authorization = req.get_header_value("Authorization");
                r.contentType = req.get_header_value("Content-Type");
                r.path = req.path;
                r.body = nlohmann::json::parse(req.body, nullptr, false);
                received_.push_back(r);
                if (!script_.empty()) {
                    reply = script_.front();
                    script_.pop_front();
                }
            }
            {
                std::unique_lock<std::mutex> lock(mutex_);
                released_.wait(lock, [this] { return !holding_; });
            }
            std::string body = reply.body;
            if (body.empty() && reply.status / 100 == 2) {
                auto j = nlohmann::json::parse(req.body, nullptr, false);
                std::size_t n = j.is_object() && j.contains("records") ? j["records"].size() : 0;
                body = "{\"stored\": " + std::to_string(n) + "}";
            }
            res.status = reply.status;
            if (reply.retryAfter >= 0) res.set_header("Retry-After", std::to_string(reply.retryAfter));
            res.set_content(body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestCollector() {
        holdAnswers(false);
        server_.stop();
        thread_.join();
    }
    TestCollector(const TestCollector&) = delete;
    TestCollector& operator=(const TestCollector&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/batch"; }
    void script(std::vector<Reply> replies) {
        std::lock_guard<std::mutex> guard(mutex_);
        script_.assign(replies.begin(), replies.end());
    }
    // While held, requests are taken in (and kept) but not answered.
    void holdAnswers(bool hold) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            holding_ = hold;
        }
        released_.notify_all();
    }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return received_;
    }
    // Every record of every batch received, in order (retries included).
    std::vector<nlohmann::json> records() const {
        std::vector<nlohmann::json> out;
        for (auto& r : received())
            if (r.body.is_object())
                for (auto& rec : r.body["records"]) out.push_back(rec);
        return out;
    }
    // Waits up to `wait` for at least `n` requests.
    bool waitFor(std::size_t n, std::chrono::milliseconds wait = std::chrono::milliseconds(10000)) const {
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            if (received().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return received().size() >= n;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Reply> script_;
    std::condition_variable released_;
    bool holding_ = false;
    std::vector<Received> received_;
};

// A config on the data folder `dir`, whose settings.json names `collector` (token "t").
inline engine::EngineConfig configWithCollector(const TempDir& dir, const TestCollector& collector) {
    writeText(dir.path / "settings.json",
              "{\"analytics_url\": \"" + collector.url() + "\", \"analytics_token\": \"t\"}");
    return configFor(dir);
}

}  // namespace servicestest
