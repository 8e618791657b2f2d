#!/usr/bin/env bash
# Start to first frame and peak memory of a stage, with the real renderer on SDL's offscreen
# driver (`spotfake shot`): RUNS runs each, min and median.
#   start:  from just before the process starts to the end of its first drawn frame
#           (forest stage 1, 1280x720, the frame finished by the driver)
#   memory: peak resident set of a shot after SECONDS of play (forest stage 1, 1280x720),
#           and of a shot after a tenth of that (the two differ when frames leak); and, as the
#           floor a stage stands on, of the almost empty EngineDemo scene (a camera, a light, a
#           few shapes: Mesa's driver and compiler, the context and its framebuffer, the engine)
#   bench/startup_memory.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-7}"
seconds="${3:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
spotfake="$build/spotfake"

summary() {  # NAME UNIT, values on standard input
  sort -g | awk -v name="$1" -v unit="$2" '
    { v[NR] = $1 }
    END { printf "%s: min %.1f %s, median %.1f %s (%d runs)\n", name, v[1], unit, v[int((NR + 1) / 2)], unit, NR }'
}

for ((i = 0; i < runs; i++)); do
  rm -rf "$work/data"
  start=$(date +%s.%N)
  first=$("$spotfake" shot "$work/first.png" --stage forest:1 --screen 1280x720 --data-dir "$work/data" \
            --first-frame-time 2>&1 >/dev/null | sed -n 's/^first frame at //p')
  echo "($first - $start) * 1000" | bc -l
done | summary "start to first frame" ms
for ((i = 0; i < runs; i++)); do
  start=$(date +%s.%N)
  first=$("$build/bench/spotfake_bare_context" 1280 720 --first-frame-time 2>&1 >/dev/null | sed -n 's/^first frame at //p')
  echo "($first - $start) * 1000" | bc -l
done | summary "start to first frame of the bare C program with the same context (the floor)" ms

for play in "$(echo "$seconds / 10" | bc -l)" "$seconds"; do
  printf 'wait %s\n' "$play" >"$work/script.txt"
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    /usr/bin/time -f '%M' -o "$work/rss" "$spotfake" shot "$work/play.png" --stage forest:1 --screen 1280x720 \
      --data-dir "$work/data" --script "$work/script.txt" >/dev/null
    echo "$(cat "$work/rss") / 1024" | bc -l
  done | summary "$(printf 'peak memory after %.1f s of play' "$play")" MB
done

printf 'wait %s\n' "$(echo "$seconds / 10" | bc -l)" >"$work/script.txt"
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/data"
  /usr/bin/time -f '%M' -o "$work/rss" "$spotfake" shot "$work/play.png" --scene EngineDemo --screen 1280x720 \
    --data-dir "$work/data" --script "$work/script.txt" >/dev/null
  echo "$(cat "$work/rss") / 1024" | bc -l
done | summary "peak memory of the almost empty EngineDemo scene" MB
