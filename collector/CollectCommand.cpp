/*
 * Parses the command line, opens the chosen store, and then either prints its records or serves
 * HTTP until a signal arrives. An export returns before a token is looked for, so it needs none.
 * For serving, the stop signals are blocked first, then the server is built and bound, and a
 * stopper thread waits for a signal while the calling thread serves. The exit status is 2 for bad
 * usage and 1 for a failure.
 */
#include "collector/CollectCommand.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "collector/ClickHouseStore.h"
#include "collector/CollectorServer.h"
#include "collector/SqliteStore.h"

namespace collector {

namespace {

// Written to stderr, which keeps log lines out of the JSON lines that an export sends to stdout.
void logLine(const std::string& text) {
    std::fprintf(stderr, "collector: %s\n", text.c_str());
    std::fflush(stderr);
}

int usage(const std::string& why) {
    std::fprintf(stderr, "spotfake collect: %s\nusage:\n%s", why.c_str(), kCollectUsage);
    return 2;
}

// The token: --token, else --token-file, else $SPOTFAKE_COLLECT_TOKEN. A file's one line is
// taken without its line end.
bool findToken(const std::map<std::string, std::string>& o, std::string& token, std::string& error) {
    // The first source present decides, even when it holds nothing: an empty --token ends in the
    // error below and does not fall back to the file or the environment.
    if (auto it = o.find("token"); it != o.end()) {
        token = it->second;
    } else if (auto file = o.find("token-file"); file != o.end()) {
        std::ifstream in(file->second, std::ios::binary);
        if (!in) {
            error = "cannot read the token file " + file->second;
            return false;
        }
        std::getline(in, token);
        // getline has already taken off the newline; this removes the carriage return of a Windows
        // line end and any trailing blanks.
        while (!token.empty() && (token.back() == '\r' || token.back() == ' ' || token.back() == '\t'))
            token.pop_back();
    } else if (const char* env = std::getenv("SPOTFAKE_COLLECT_TOKEN")) {
        token = env;
    }
    if (token.empty()) {
        error = "no token: give --token-file FILE, set SPOTFAKE_COLLECT_TOKEN, or --token T";
        return false;
    }
    for (char c : token) {
        // The range runs from ! to ~. The cast matters where char is signed: bytes from 0x80 up
        // would otherwise compare as negative numbers.
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) {
            error = "the token must be printable ASCII with no spaces";
            return false;
        }
    }
    return true;
}

int exportRecords(EventStore& store) {
    store.forEachRecord([](const Record& r) {
        std::string line = recordToJson(r);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    });
    // Output still in the buffer may fail only at this point, so the flush decides the exit
    // status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int runCollectCommand(int argc, char** argv, int first) {
    const std::set<std::string> valued = {"data",       "port",       "host",      "token",
                                          "token-file", "clickhouse", "rate-limit"};
    std::map<std::string, std::string> o;
    bool exportMode = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("usage:\n%s", kCollectUsage);
            return 0;
        } else if (arg == "--export") {
            exportMode = true;
        } else if (arg.rfind("--", 0) == 0 && valued.count(arg.substr(2))) {
            if (i + 1 >= argc) return usage(arg + " needs a value");
            // The next argument is taken as the value even if it starts with --, and a repeated
            // option keeps its last value.
            o[arg.substr(2)] = argv[++i];
        } else {
            // Never echo an argument back: it may be the token put in the wrong place.
            return usage(arg.rfind("--", 0) == 0 ? "unknown option " + arg.substr(0, arg.find('='))
                                                 : "unexpected argument");
        }
    }
    if (!o.count("data") && !o.count("clickhouse"))
        return usage("--data DIR is needed (or --clickhouse URL)");

    // An export reads what is there: a folder with no store is a mistyped path, not an empty store.
    if (exportMode && !o.count("clickhouse") &&
        !std::filesystem::exists(std::filesystem::path(o["data"]) / "events.sqlite")) {
        logLine("error: no store in " + o["data"] + " (events.sqlite is missing)");
        return 1;
    }
    std::unique_ptr<EventStore> store;
    try {
        if (o.count("clickhouse")) {
            ClickHouseEndpoint endpoint;
            std::string error;
            if (!parseClickHouseUrl(o["clickhouse"], endpoint, error)) return usage("--clickhouse: " + error);
            store = std::make_unique<ClickHouseStore>(endpoint);
        } else {
            store = std::make_unique<SqliteStore>(o["data"]);
        }
    } catch (const StoreError& e) {
        logLine(std::string("error: ") + e.what());
        return 1;
    }
    if (exportMode) {
        try {
            return exportRecords(*store);
        } catch (const StoreError& e) {
            logLine(std::string("error: ") + e.what());
            return 1;
        }
    }

    CollectorOptions options;
    std::string error;
    if (!findToken(o, options.token, error)) return usage(error);
    if (o.count("host")) options.host = o["host"];
    if (o.count("port")) {
        // At most five digits reach stoi, so it cannot overflow. 0 is allowed: the system then
        // picks a free port.
        const std::string& p = o["port"];
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(p) > 65535)
            return usage("--port expects a number from 0 to 65535");
        options.port = std::stoi(p);
    }
    if (o.count("rate-limit") && !parseRateLimit(o["rate-limit"], options.rateLimit))
        return usage(
            "--rate-limit expects batches per second per install, with an optional burst: 10 or 10:60");

    // SIGINT and SIGTERM stop the server from a thread of their own: requests in flight are
    // answered, stored batches stay stored.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit the signal mask, so this must come before the server is built and its
    // threads start. A blocked SIGTERM stays pending until sigwait takes it, instead of ending the
    // process in the middle of a request.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error and does not kill the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    CollectorServer server(*store, options, logLine);
    int port = server.bind(error);
    if (port < 0) {
        logLine("error: " + error);
        return 1;
    }
    // Prints the port that bind() returned, since options.port is still 0 after --port 0.
    std::printf("collector listening on http://%s:%d/ (%s)\n", options.host.c_str(), port,
                store->describe().c_str());
    std::fflush(stdout);
    // Whichever side sets this first settles how the run ended. If the signal comes first, the
    // stopper calls stop() and the status is 0. If serve() returns first, asked is false, the
    // stopper is woken, finds the flag set and leaves without calling stop(), and the status is 1.
    std::atomic<bool> stopping = false;
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (stopping.exchange(true)) return;
        logLine("stopping");
        server.stop();
    });
    server.serve();
    bool asked = stopping.exchange(true);
    if (!asked) {
        logLine("error: the server stopped unexpectedly");
        pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the stopper's wait
    }
    stopper.join();
    return asked ? 0 : 1;
}

}  // namespace collector
