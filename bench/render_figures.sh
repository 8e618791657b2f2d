#!/usr/bin/env bash
# The renderer's figures from the desktop benchmark, min and median of RUNS repetitions,
# with the default rasterizer threads and with one (LP_NUM_THREADS=1): frame times and the
# benchmarks' counters (ratio to the floor of clearing the two views, microseconds per prop).
#   bench/render_figures.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-5}"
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
    --benchmark_format=json 2>/dev/null | python3 -c "$summary"
done
