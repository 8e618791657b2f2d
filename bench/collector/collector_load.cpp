// Load on one collector: N simulated clients, each an install sending its events in batches
// as the game's client does (a new connection per upload; 429, 5xx and network errors retried
// with the same batch id after the wait asked for). Prints the events stored per second and
// the latency of an upload (a POST answered 2xx): median, p99 and the worst.
//
//   collector_load --port P --token-file F [--clients 200] [--events 1000] [--batch 50]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string hex(std::mt19937_64& random, int digits) {
    static const char* h = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i) s += h[random() % 16];
    return s;
}

struct Options {
    int port = 0, clients = 200, events = 1000, batch = 50;
    std::string token;
};

struct Totals {
    std::atomic<long> stored{0}, retries{0}, failures{0};
    std::mutex mutex;
    std::vector<double> latencies;  // ms
};

void runClient(const Options& o, int index, Totals& totals) {
    std::mt19937_64 random(0x5eed + index);
    std::string install = hex(random, 32), session = hex(random, 32);
    const char* names[] = {"プレイシーン開始", "FT_forest発見", "FT_forest発見", "リセットボタン"};
    std::vector<double> mine;
    long seq = 0;
    for (int sent = 0; sent < o.events; sent += o.batch) {
        nlohmann::json records = nlohmann::json::array();
        for (int k = 0; k < o.batch && sent + k < o.events; ++k) {
            records.push_back({{"type", "event"},
                               {"name", names[(seq + k) % 4]},
                               {"time", "2026-12-25T22:35:38.123Z"},
                               {"seq", seq + k},
                               {"install_id", install},
                               {"session_id", session},
                               {"platform", index % 2 ? "web" : "desktop"},
                               {"version", "load"},
                               {"scene", "F_Stage1(Test)"},
                               {"scene_time", 4.017}});
        }
        seq += long(records.size());
        std::string body =
            nlohmann::json{{"batch_id", hex(random, 32)}, {"game", "spotfake"}, {"records", records}}.dump();
        for (int attempt = 0;; ++attempt) {
            if (attempt == 50) {
                ++totals.failures;
                break;
            }
            httplib::Client client("127.0.0.1", o.port);
            client.set_connection_timeout(30, 0);
            client.set_read_timeout(60, 0);
            auto start = Clock::now();
            auto res =
                client.Post("/v1/batch", {{"Authorization", "Bearer " + o.token}}, body, "application/json");
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (res && res->status == 200) {
                mine.push_back(ms);
                totals.stored += nlohmann::json::parse(res->body)["stored"].get<long>();
                break;
            }
            ++totals.retries;
            int wait = res ? std::max(1, std::atoi(res->get_header_value("Retry-After").c_str())) : 1;
            if (res && res->status >= 400 && res->status < 429) {
                std::fprintf(stderr, "refused: %d %s\n", res->status, res->body.c_str());
                ++totals.failures;
                break;
            }
            std::this_thread::sleep_for(std::chrono::seconds(wait));
        }
    }
    std::lock_guard<std::mutex> lock(totals.mutex);
    totals.latencies.insert(totals.latencies.end(), mine.begin(), mine.end());
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--port")
            o.port = std::atoi(v.c_str());
        else if (a == "--clients")
            o.clients = std::atoi(v.c_str());
        else if (a == "--events")
            o.events = std::atoi(v.c_str());
        else if (a == "--batch")
            o.batch = std::atoi(v.c_str());
        else if (a == "--token-file")
            std::getline(std::ifstream(v), o.token);
        else {
            std::fprintf(stderr, "collector_load: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (o.port <= 0 || o.token.empty() || o.clients < 1 || o.events < 1 || o.batch < 1 || o.batch > 500) {
        std::fprintf(
            stderr,
            "usage: collector_load --port P --token-file F [--clients 200] [--events 1000] [--batch 50]\n");
        return 2;
    }
    Totals totals;
    auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < o.clients; ++i) clients.emplace_back(runClient, std::cref(o), i, std::ref(totals));
    for (auto& t : clients) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    long expected = long(o.clients) * o.events;
    std::printf("%d clients x %d events in batches of %d: %ld of %ld stored in %.2f s = %.0f events/s\n",
                o.clients, o.events, o.batch, totals.stored.load(), expected, seconds,
                double(totals.stored) / seconds);
    std::printf(
        "upload latency: median %.1f ms, p99 %.1f ms, max %.1f ms (%zu uploads, %ld retried, %ld failed)\n",
        percentile(totals.latencies, 0.5), percentile(totals.latencies, 0.99),
        percentile(totals.latencies, 1.0), totals.latencies.size(), totals.retries.load(),
        totals.failures.load());
    return totals.stored == expected && totals.failures == 0 ? 0 : 1;
}
