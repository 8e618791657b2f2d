#!/usr/bin/env bash
# The collector under load, on each store: 200 simulated clients x 1,000 events to one
# collector on 127.0.0.1, events stored per second and the latency of an upload (median, p99).
#   bench/collector_load.sh [BUILD] [CLIENTS] [EVENTS] [BATCH]
# Defaults: build 200 1000 50. Each store starts empty in a temporary folder; ClickHouse is a
# server of our own (scripts/clickhouse.sh), stopped at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}" clients="${2:-200}" events="${3:-1000}" batch="${4:-50}"
work="$(mktemp -d)"
collector_pid=""
cleanup() {
  [ -n "$collector_pid" ] && kill "$collector_pid" 2>/dev/null || true
  "$here/scripts/clickhouse.sh" stop "$work/clickhouse" || true
  rm -rf "$work"
}
trap cleanup EXIT
(umask 077 && head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$work/token")

run() {  # run NAME STORE-ARGS...
  local name="$1"; shift
  "$build/spotfake" collect "$@" --port 0 --token-file "$work/token" > "$work/out" 2> "$work/err" &
  collector_pid=$!
  local port=""
  for _ in $(seq 1 100); do
    port="$(grep -o '127.0.0.1:[0-9]*' "$work/out" 2>/dev/null | head -1 | cut -d: -f2)" || true
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then echo "$name: the collector did not start"; cat "$work/err"; exit 1; fi
  echo "== $name"
  "$build/collector/collector_load" --port "$port" --token-file "$work/token" \
    --clients "$clients" --events "$events" --batch "$batch"
  kill "$collector_pid"; wait "$collector_pid" 2>/dev/null || true; collector_pid=""
}

run "SQLite (WAL, full sync, group commit)" --data "$work/sqlite"
chport="$("$here/scripts/clickhouse.sh" start "$work/clickhouse" 0 0)"
run "ClickHouse 18.16 (one server, loopback)" --clickhouse "http://127.0.0.1:$chport/load"
