#!/usr/bin/env bash
# The game's frame time with uploads on against off: `spotfake sim` plays forest stage 1 with
# a reset every 0.1 s (300, then 900 of them: events the client queues and uploads in batches
# of 50), and with ten idle minutes more, with no endpoint and pointed at a collector on
# 127.0.0.1; prints, each way over RUNS runs (medians), the time a frame over a whole run, the
# cost of one more event, and the cost of a frame with no event.
#   bench/upload_frame_time.sh [BUILD] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}" runs="${2:-7}"
work="$(mktemp -d)"
collector_pid=""
cleanup() { [ -n "$collector_pid" ] && kill "$collector_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
(umask 077 && head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$work/token")

"$build/spotfake" collect --data "$work/store" --port 0 --token-file "$work/token" --rate-limit 1000 \
  > "$work/out" 2> "$work/err" &
collector_pid=$!
port=""
for _ in $(seq 1 100); do
  port="$(grep -o '127.0.0.1:[0-9]*' "$work/out" 2>/dev/null | head -1 | cut -d: -f2)" || true
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the collector did not start"; cat "$work/err"; exit 1; }

play() {  # play RESETS FILE [WAIT]: the menu, forest stage 1, RESETS resets 0.1 s apart, WAIT s more
  {
    printf 'wait 0.5\nclick Start Button\nwait 0.2\nclick Forest Button\nwait 0.2\nclick Forest Stage 1 Button\nwait 5\n'
    for _ in $(seq 1 "$1"); do printf 'click Reset Button\nwait 0.1\n'; done
    printf 'wait %s\n' "${3:-60}"
  } > "$2"
}
play 300 "$work/short.txt"
play 900 "$work/long.txt"
play 300 "$work/idle.txt" 660  # ten minutes more of frames with no event: the steady frame
# Frames: the script's game time at 1/60 s a frame (clicks take one).
frames_of() { awk '/^wait/ {t += $2} /^click/ {t += 1/60} END {printf "%d", t * 60}' "$1"; }
short_frames="$(frames_of "$work/short.txt")" long_frames="$(frames_of "$work/long.txt")"

one_run() {  # one_run on|off SCRIPT: seconds of wall time, start to exit
  local dir="$work/game-$1-$RANDOM$RANDOM"
  mkdir -p "$dir"
  if [ "$1" = on ]; then
    printf '{"analytics_url": "http://127.0.0.1:%s/v1/batch", "analytics_token": "%s"}' "$port" "$(cat "$work/token")" \
      > "$dir/settings.json"
  fi
  local start end
  start="$(date +%s.%N)"
  "$build/spotfake" sim "$2" --data-dir "$dir" --log /dev/null
  end="$(date +%s.%N)"
  echo "$end - $start" | bc -l
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
declare -a off_s off_l on_s on_l off_i on_i
for _ in $(seq 1 "$runs"); do
  off_s+=("$(one_run off "$work/short.txt")"); on_s+=("$(one_run on "$work/short.txt")")
  off_l+=("$(one_run off "$work/long.txt")"); on_l+=("$(one_run on "$work/long.txt")")
  off_i+=("$(one_run off "$work/idle.txt")"); on_i+=("$(one_run on "$work/idle.txt")")
done
idle_frames="$(( $(frames_of "$work/idle.txt") - short_frames ))"
report() {  # report NAME SHORT... -- LONG...: per frame over the long run, per event from the difference
  local name="$1" s l
  s="$(median "${@:2:$runs}")" l="$(median "${@:$((runs + 2)):$runs}")"
  awk -v n="$name" -v s="$s" -v l="$l" -v f="$long_frames" -v df="$((long_frames - short_frames))" \
    'BEGIN {printf "%s: %.1f us a frame over the whole run (median, start and exit included); the 600 more resets cost %.1f us each (frames included)\n", n, l / f * 1e6, (l - s) / 600 * 1e6}'
}
echo "forest stage 1 played headless, $long_frames frames with 900 resets against $short_frames with 300; $runs runs each"
report "uploads off" "${off_s[@]}" "${off_l[@]}"
report "uploads on " "${on_s[@]}" "${on_l[@]}"
steady() {  # steady NAME SHORT... -- IDLE...: a frame with no event, from the ten idle minutes
  local s i
  s="$(median "${@:2:$runs}")" i="$(median "${@:$((runs + 2)):$runs}")"
  awk -v n="$1" -v s="$s" -v i="$i" -v f="$idle_frames" 'BEGIN {printf "%s: %.2f us a frame with no event (%d frames more)\n", n, (i - s) / f * 1e6, f}'
}
steady "uploads off" "${off_s[@]}" "${off_i[@]}"
steady "uploads on " "${on_s[@]}" "${on_i[@]}"
stored="$("$build/spotfake" collect --data "$work/store" --export | wc -l)"
echo "records stored by the runs with uploads on: $stored (expected $((runs * (301 + 901 + 301))))"
