#!/usr/bin/env bash
# How many times faster than real time `spotfake sim` plays a stage: SECONDS (default an hour) of forest stage 1
# and of sea stage 1 with no input, each run RUNS times; prints min and median of the ratio of
# game time to wall time (start-up included).
#   bench/sim_speed.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-7}"
seconds="${3:-3600}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'prefs stage[1] 1\nwait %s\n' "$seconds" >"$work/script.txt"

for scene in "F_Stage1(Test)" "Sea_Stage(Test)"; do
  ratios=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    start=$(date +%s.%N)
    "$build/spotfake" sim "$work/script.txt" --scene "$scene" --data-dir "$work/data" --log /dev/null
    end=$(date +%s.%N)
    ratios+=("$(echo "$seconds / ($end - $start)" | bc -l)")
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v scene="$scene" -v s="$seconds" '
    { r[NR] = $1 }
    END { printf "sim %s, %s s of play: min %.0fx, median %.0fx real time (%d runs)\n",
                 scene, s, r[1], r[int((NR + 1) / 2)], NR }'
done
