#!/usr/bin/env bash
# A ClickHouse server of our own for the collector: Debian's clickhouse-server run as a plain
# process with a config written here, listening on 127.0.0.1 only, its data in DIR.
#   scripts/clickhouse.sh start DIR [HTTP_PORT [TCP_PORT]]   start it; waits until it answers
#   scripts/clickhouse.sh stop DIR                           stop it by the PID it left in DIR
# Ports default to 8123 and 9000; 0 picks a free one. The HTTP port is printed and kept in
# DIR/http_port (the TCP port in DIR/tcp_port).
set -euo pipefail

usage() { echo "usage: scripts/clickhouse.sh start DIR [HTTP_PORT [TCP_PORT]] | stop DIR" >&2; exit 2; }

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

start() {
  local dir="$1" http="${2:-8123}" tcp="${3:-9000}"
  [ "$http" = 0 ] && http="$(free_port)"
  [ "$tcp" = 0 ] && tcp="$(free_port)"
  local server
  server="$(command -v clickhouse-server || echo /usr/sbin/clickhouse-server)"
  if [ ! -x "$server" ]; then
    echo "clickhouse.sh: clickhouse-server is not installed (Debian's clickhouse-server)" >&2
    exit 1
  fi
  mkdir -p "$dir/data" "$dir/tmp" "$dir/log" "$dir/user_files" "$dir/format_schemas"
  dir="$(cd "$dir" && pwd)"
  if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
    echo "clickhouse.sh: already running in $dir (PID $(cat "$dir/pid"))" >&2
    exit 1
  fi
  cat > "$dir/users.xml" <<XML
<?xml version="1.0"?>
<yandex>
  <profiles><default><max_memory_usage>2000000000</max_memory_usage></default></profiles>
  <users>
    <default>
      <password></password>
      <networks><ip>127.0.0.1</ip><ip>::1</ip></networks>
      <profile>default</profile>
      <quota>default</quota>
    </default>
  </users>
  <quotas><default></default></quotas>
</yandex>
XML
  cat > "$dir/config.xml" <<XML
<?xml version="1.0"?>
<yandex>
  <logger>
    <level>warning</level>
    <log>$dir/log/clickhouse.log</log>
    <errorlog>$dir/log/clickhouse.err.log</errorlog>
    <size>10M</size>
    <count>2</count>
  </logger>
  <http_port>$http</http_port>
  <tcp_port>$tcp</tcp_port>
  <listen_host>127.0.0.1</listen_host>
  <path>$dir/data/</path>
  <tmp_path>$dir/tmp/</tmp_path>
  <user_files_path>$dir/user_files/</user_files_path>
  <format_schema_path>$dir/format_schemas/</format_schema_path>
  <users_config>$dir/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <timezone>UTC</timezone>
  <mark_cache_size>268435456</mark_cache_size>
  <max_concurrent_queries>200</max_concurrent_queries>
</yandex>
XML
  "$server" --config-file="$dir/config.xml" >"$dir/log/stdout.log" 2>&1 &
  echo $! > "$dir/pid"
  echo "$http" > "$dir/http_port"
  echo "$tcp" > "$dir/tcp_port"
  # Bounded wait: it answers "Ok." within a few seconds.
  for _ in $(seq 1 150); do
    if curl -sf --max-time 1 "http://127.0.0.1:$http/" 2>/dev/null | grep -q Ok; then
      echo "$http"
      return 0
    fi
    if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then break; fi
    sleep 0.2
  done
  echo "clickhouse.sh: the server did not answer on 127.0.0.1:$http; its log:" >&2
  tail -n 20 "$dir/log/clickhouse.err.log" "$dir/log/stdout.log" >&2 2>/dev/null || true
  stop "$dir" || true
  exit 1
}

stop() {
  local dir="$1"
  [ -f "$dir/pid" ] || return 0
  local pid
  pid="$(cat "$dir/pid")"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$dir/pid"
}

case "${1:-}" in
  start) [ $# -ge 2 ] || usage; shift; start "$@" ;;
  stop) [ $# -eq 2 ] || usage; stop "$2" ;;
  *) usage ;;
esac
