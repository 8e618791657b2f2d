#!/usr/bin/env bash
# How many times faster than real time `spotfake sim` plays a stage: SECONDS (default an hour) of forest stage 1
# and of sea stage 1 with no input, each run RUNS times; prints min and median of the ratio of
# game time to wall time (start-up included), and the same by the process's CPU time (user and
# system), which a machine busy with other work disturbs less.
#   bench/sim_speed.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-7}"
seconds="${3:-3600}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'prefs stage[1] 1\nwait %s\n' "$seconds" >"$work/script.txt"

# game seconds per second of TIME (an awk expression); times come in milliseconds, so a
# shorter one counts as one
ratio() { awk -v s="$seconds" "BEGIN { t = $1; if (t < 0.001) t = 0.001; printf \"%f\\n\", s / t }"; }
# min and median of a list of ratios, one a line
summary() { sort -g | awk '{ r[NR] = $1 } END { printf "min %.0fx, median %.0fx", r[1], r[int((NR + 1) / 2)] }'; }

TIMEFORMAT='%R %U %S'
for scene in "F_Stage1(Test)" "Sea_Stage(Test)"; do
  wall=()
  cpu=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    times=$({ time "$build/spotfake" sim "$work/script.txt" --scene "$scene" --data-dir "$work/data" \
      --log /dev/null 2>"$work/stderr"; } 2>&1) || { cat "$work/stderr" >&2; exit 1; }
    read -r real user sys <<<"$times"
    wall+=("$(ratio "$real")")
    cpu+=("$(ratio "$user + $sys")")
  done
  printf 'sim %s, %s s of play: %s real time (%d runs); by CPU time %s\n' "$scene" "$seconds" \
    "$(printf '%s\n' "${wall[@]}" | summary)" "$runs" "$(printf '%s\n' "${cpu[@]}" | summary)"
done
