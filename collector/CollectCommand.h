// `spotfake collect`: the collector's command line. Runs the HTTP service over the chosen
// store, or prints every stored record (--export).
#pragma once

namespace collector {

// argv[first] is the first option after "collect". Returns the process's exit status.
int runCollectCommand(int argc, char** argv, int first);

// Its lines of the usage text, which the program prints without loading the collector.
inline constexpr const char* kCollectUsage =
    "  spotfake collect --data DIR [--port N] [--host ADDR] [--clickhouse URL] [--rate-limit R[:BURST]]\n"
    "                   (--token-file FILE | --token T | $SPOTFAKE_COLLECT_TOKEN)\n"
    "      the analytics collector: POST /v1/batch, GET /healthz, the report on GET /\n"
    "      (SQLite in DIR, or ClickHouse with --clickhouse http://HOST:PORT[/DATABASE], which needs no DIR;\n"
    "      port 8787, host 127.0.0.1;\n"
    "      rate limit: batches per second per install, default 10:60)\n"
    "  spotfake collect --data DIR --export | --clickhouse URL --export\n"
    "      prints every stored record as one JSON line\n";

}  // namespace collector
