#!/usr/bin/env bash
# The renderer's figures, min and median of RUNS repetitions: the desktop benchmark with the
# default rasterizer threads and with one (LP_NUM_THREADS=1), every benchmark with its counters
# (ratios to the floor of the same run, per-pass times, draw calls); then every speed figure
# with its goal beside it (bench/figures_table.py): stage frames, the 500-prop diorama, the
# stage-to-stage load, start to first frame, peak memory above a bare C program with the same
# offscreen context (bench/bare_context.c), growth per prop, the control layer alone in play
# at the window's and a phone's size and, where the page is built
# (build-web/site) and its browser test installed, a page frame against the desktop's
# (bench/page_frame.mjs: the two in turns, at each thread count).
#   bench/render_figures.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
summary='
import json, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b)
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
        "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index"}
for name, rs in runs.items():
    def mm(values):
        values = sorted(values)
        return values[0], values[(len(values) - 1) // 2]
    lo, mid = mm([r["real_time"] for r in rs])
    unit = rs[0]["time_unit"]
    line = f"  {name:24} min {lo:7.2f} {unit}, median {mid:7.2f} {unit}"
    for key in sorted(set(rs[0]) - skip):
        if isinstance(rs[0][key], (int, float)):
            lo, mid = mm([r[key] for r in rs])
            line += f"; {key} min {lo:.2f}, median {mid:.2f}"
    print(line)
'
for threads in default 1; do
  echo "rasterizer threads: $threads"
  if [ "$threads" = default ]; then env=(); else env=(LP_NUM_THREADS="$threads"); fi
  env "${env[@]}" "$build/bench/spotfake_desktop_bench" --benchmark_repetitions="$runs" \
    --benchmark_format=json 2>/dev/null >"$work/$threads.json"
  python3 -c "$summary" <"$work/$threads.json"
done

# The control layer alone on the game's screens, at the window's and a phone's size, one
# rasterizer thread (bench/control_layer_bench.cpp).
echo "control layer, one rasterizer thread"
LP_NUM_THREADS=1 "$build/bench/spotfake_control_bench" --benchmark_repetitions="$runs" \
  --benchmark_format=json 2>/dev/null >"$work/controls.json"
python3 -c "$summary" <"$work/controls.json"

# Start to first frame and peak memory of forest stage 1 (1280x720), and the bare context's
# (its first frame too: the floor no start can go under on this machine).
: >"$work/measures.txt"
printf 'wait 5\n' >"$work/play.txt"
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/data"
  start=$(date +%s.%N)
  first=$("$build/spotfake" shot "$work/first.png" --stage forest:1 --screen 1280x720 --data-dir "$work/data" \
            --first-frame-time 2>&1 >/dev/null | sed -n 's/^first frame at //p')
  echo "start_ms $(echo "($first - $start) * 1000" | bc -l)" >>"$work/measures.txt"
  rm -rf "$work/data"
  /usr/bin/time -f '%M' -o "$work/rss" "$build/spotfake" shot "$work/play.png" --stage forest:1 --screen 1280x720 \
    --data-dir "$work/data" --script "$work/play.txt" >/dev/null
  echo "stage_rss_kb $(cat "$work/rss")" >>"$work/measures.txt"
  /usr/bin/time -f '%M' -o "$work/rss" "$build/bench/spotfake_bare_context" 1280 720 >/dev/null
  echo "bare_rss_kb $(cat "$work/rss")" >>"$work/measures.txt"
  # The floor of the start: the bare C program's own first frame, on the machine as it is.
  start=$(date +%s.%N)
  first=$("$build/bench/spotfake_bare_context" 1280 720 --first-frame-time 2>&1 >/dev/null | sed -n 's/^first frame at //p')
  echo "bare_start_ms $(echo "($first - $start) * 1000" | bc -l)" >>"$work/measures.txt"
done

# The page's frame against the desktop's, in turns (bench/page_frame.mjs): forest stage 1 at
# 1280x720 on Mesa's llvmpipe, with the default rasterizer threads and with one.
site="$here/build-web/site"
if [ -f "$site/index.html" ] && [ -d "$here/web/test/node_modules/playwright-core" ]; then
  for threads in default 1; do
    if [ "$threads" = default ]; then env=(); else env=(LP_NUM_THREADS="$threads"); fi
    env "${env[@]}" node "$here/bench/page_frame.mjs" "$site" --desktop "$build/bench/spotfake_desktop_bench" \
      --runs "$runs" >"$work/page-$threads.log" 2>&1 || tail -1 "$work/page-$threads.log"
    suffix=$([ "$threads" = default ] && echo default || echo one)
    sed -n 's/^\(page_[a-z_]*\|desktop_ms\|present_ms\) \([0-9.]*\)$/\1_'"$suffix"' \2/p' "$work/page-$threads.log" \
      >>"$work/measures.txt"
  done
fi

python3 "$here/bench/figures_table.py" "$work/default.json" "$work/1.json" "$work/measures.txt" "$work/controls.json"
