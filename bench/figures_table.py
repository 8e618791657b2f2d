#!/usr/bin/env python3
"""Prints the speed figures with their goals, from the desktop benchmark's JSON output (default
rasterizer threads and one) and the start-up, memory and page measurements render_figures.sh
makes. Each figure is min and median over the runs; a goal is met when the median meets it.
  figures_table.py DEFAULT.json ONE_THREAD.json MEASURES.txt [CONTROLS.json]
MEASURES.txt holds lines `NAME VALUE...` (start_ms, stage_rss_kb, bare_rss_kb, bare_start_ms, and
the page's page_ratio, page_ms, page_submit_ms, page_wait_ms, desktop_ms and present_ms, each
ending _default or _one for the rasterizer threads they were measured with); CONTROLS.json is the
control layer's benchmark (bench/control_layer_bench.cpp) with one rasterizer thread."""
import json
import sys


def runs(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            out.setdefault(b["run_name"], []).append(b)
    return out


def mm(values):
    values = sorted(values)
    return (values[0], values[(len(values) - 1) // 2]) if values else (float("nan"), float("nan"))


def figure(name, values, unit, goal, note=""):
    lo, mid = mm(values)
    met = "met" if mid <= goal else "NOT MET"
    print(f"  {name:58} min {lo:8.2f}, median {mid:8.2f} {unit:5} goal <= {goal:g} {unit}: {met}{note}")


def counter(rs, key):
    return [r[key] for r in rs if key in r]


default, one = runs(sys.argv[1]), runs(sys.argv[2])
measures = {}
for line in open(sys.argv[3]):
    parts = line.split()
    if parts:
        measures.setdefault(parts[0], []).extend(float(v) for v in parts[1:])

print("figures (min and median of the runs; goals against the median)")
for label, table, goal in (("one rasterizer thread", one, 8.0), ("default threads", default, 2.5)):
    stages = {n: rs for n, rs in table.items() if n.startswith("BM_Stage/")}
    if not stages:
        print(f"  no stage frames measured ({label})")
        continue
    worst = max(stages, key=lambda n: mm(counter(stages[n], "draw_ms"))[1])
    figure(f"busiest stage frame, {label} ({worst[9:]})", counter(stages[worst], "draw_ms"), "ms", goal)
    for moment in ("intro", "play", "clear"):
        names = [n for n in stages if n.endswith("/" + moment)]
        w = max(names, key=lambda n: mm(counter(stages[n], "draw_ms"))[1])
        figure(f"  its worst {moment} frame ({w[9:]})", counter(stages[w], "draw_ms"), "ms", goal)
    passes = sorted(k for k in stages[worst][0] if k.startswith("pass_"))
    print("    its passes, each finished before the next (ms, median): " +
          ", ".join(f"{k[5:-3]} {mm(counter(stages[worst], k))[1]:.2f}" for k in passes))
if "BM_TwoViewsOf500Objects" in default:
    figure("500-prop diorama against its floor, default threads",
           counter(default["BM_TwoViewsOf500Objects"], "ratio_to_clear"), "x", 4)
for name, rs in sorted(default.items()):
    if name.startswith("BM_StageToStageLoad/"):
        world = name.split("/")[1]
        figure(f"stage-to-stage load, {world}", counter(rs, "load_ms"), "ms", 5)
        figure(f"  the first frame after it against a play frame, {world}", counter(rs, "first_frame_to_play"), "x", 1)
if "start_ms" in measures:
    floor = ""
    if "bare_start_ms" in measures:
        lo, mid = mm(measures["bare_start_ms"])
        floor = f" (bare C program's first frame: min {lo:.1f}, median {mid:.1f} ms)"
    figure("start to first frame (shot, forest stage 1)", measures["start_ms"], "ms", 100, floor)
if "stage_rss_kb" in measures and "bare_rss_kb" in measures:
    bare = mm(measures["bare_rss_kb"])[0]
    figure("peak memory in a stage above the bare context", [(v - bare) / 1024 for v in measures["stage_rss_kb"]],
           "MiB", 15, f" (bare C program: min {bare / 1024:.1f} MiB)")
if "BM_GrowthPerProp" in default:
    figure("growth per prop, default threads", counter(default["BM_GrowthPerProp"], "us_per_prop"), "us", 1.5)
if len(sys.argv) > 4:
    # The control layer's pass alone in play, one rasterizer thread (the benchmark's time).
    controls = runs(sys.argv[4])
    for size in ("1280x720", "2532x1170"):
        rs = controls.get(f"BM_ControlLayer/play/{size}/manual_time", [])
        if rs:
            figure(f"the control layer in play, one rasterizer thread, {size}", [r["real_time"] for r in rs], "ms", 1)
page_figures = False
for suffix, label in (("default", "default threads"), ("one", "one rasterizer thread")):
    if f"page_ratio_{suffix}" not in measures:
        continue
    page_figures = True
    figure(f"a page frame against the desktop frame, forest 1 at 1280x720, {label}",
           measures[f"page_ratio_{suffix}"], "x", 1.5)
    parts = [("page", "page_ms"), ("of it wasm and WebGL calls", "page_submit_ms"),
             ("waiting for the GPU process", "page_wait_ms"), ("desktop", "desktop_ms"),
             ("presenting a canvas, GPU process CPU", "present_ms")]
    print("    ms, min/median: " + ", ".join(
        f"{name} {mm(measures[key + '_' + suffix])[0]:.2f}/{mm(measures[key + '_' + suffix])[1]:.2f}"
        for name, key in parts if key + "_" + suffix in measures))
if not page_figures:
    print("  a page frame against the desktop frame: not measured (build the page: scripts/dev.sh web)")
