#!/usr/bin/env bash
# Start to first frame and peak memory of a stage, with the real renderer on SDL's offscreen
# driver (`spotfake shot`): RUNS runs each, min and median.
#   start:  from just before the process starts to the end of its first drawn frame
#           (forest stage 1, 1280x720, the frame finished by the driver), beside the bare C
#           program's (bench/bare_context.c), for a first start (Mesa's shader cache empty)
#           and a later one (the cache filled by an earlier start), each with a cache of its own
#   memory: peak resident set of a shot after SECONDS of play (forest stage 1, 1280x720),
#           and of a shot after a tenth of that (the two differ when frames leak); and, as the
#           floor a stage stands on, of the almost empty EngineDemo scene (a camera, a light, a
#           few shapes: Mesa's driver and compiler, the context and its framebuffer, the engine)
#   where:  the resident memory of a stage in play against the bare C program's after its frame
#           (bench/bare_context.c), mapping by mapping (/proc/PID/smaps): the game's binary, each
#           library, the heap and anonymous memory (Mesa's textures, buffers and compiled
#           shaders, and ours), the largest differences first
#   heap:   where heaptrack is installed, the stage's heap at its peak by what asked for it (the
#           innermost function of the game's own code on each allocation's stack: Mesa's
#           allocations go under the renderer call that made them), the largest first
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

# Mesa keeps what it compiles for a draw's program and state in its shader cache on disk
# (~/.cache/mesa_shader_cache), so a start finds either nothing there (a new player's first
# start, the cost of every program and state the first frame draws with) or all of it (a later
# start, what loading it costs). Both are measured with a cache of their own, never the
# user's: emptied before each first start, filled by one start before the later ones.
first_frame_ms() {  # CACHE_DIR COMMAND...: start to first frame of COMMAND (--first-frame-time)
  local cache="$1"; shift
  local start first
  start=$(date +%s.%N)
  first=$(MESA_SHADER_CACHE_DIR="$cache" "$@" --first-frame-time 2>&1 >/dev/null | sed -n 's/^first frame at //p')
  echo "($first - $start) * 1000" | bc -l
}
game_start=("$spotfake" shot "$work/first.png" --stage forest:1 --screen 1280x720 --data-dir "$work/data")
bare_start=("$build/bench/spotfake_bare_context" 1280 720)
: >"$work/starts"
for cache in first later; do
  for ((i = 0; i < runs; i++)); do
    # The game and its floor in turns, so that both see the machine alike.
    for who in game bare; do
      rm -rf "$work/data"
      if [ "$cache" = first ] || [ "$i" = 0 ]; then
        rm -rf "$work/cache-$who"
        mkdir -p "$work/cache-$who"
      fi
      if [ "$cache" = later ] && [ "$i" = 0 ]; then  # fills the cache
        if [ "$who" = game ]; then first_frame_ms "$work/cache-$who" "${game_start[@]}" >/dev/null
        else first_frame_ms "$work/cache-$who" "${bare_start[@]}" >/dev/null; fi
        rm -rf "$work/data"
      fi
      if [ "$who" = game ]; then ms=$(first_frame_ms "$work/cache-$who" "${game_start[@]}")
      else ms=$(first_frame_ms "$work/cache-$who" "${bare_start[@]}"); fi
      echo "$cache $who $ms" >>"$work/starts"
    done
  done
done
for cache in first later; do
  label="a later start (the shader cache filled)"
  [ "$cache" = first ] && label="a first start (the shader cache empty)"
  awk -v c="$cache" '$1 == c && $2 == "game" { print $3 }' "$work/starts" | summary "start to first frame, $label" ms
  awk -v c="$cache" '$1 == c && $2 == "bare" { print $3 }' "$work/starts" |
    summary "  the bare C program with the same context (the floor), $label" ms
done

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

# Where the memory lies: each process's mappings read every 50 ms while it runs, the reading of
# the largest total kept (the stage's play, the bare program holding after its frame).
peak_rss() {  # OUT COMMAND...: runs COMMAND, writes "mapping<TAB>resident KB" at its peak
  python3 - "$@" <<'PY'
import collections, re, subprocess, sys, time
def read(pid):
    rss, name = collections.Counter(), None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                parts = line.split()
                name = parts[5] if len(parts) > 5 else "[anonymous]"
                name = "[the game's binary]" if name.endswith("/spotfake") else name.split("/")[-1]
            elif line.startswith("Rss:"):
                rss[name] += int(line.split()[1])
    return rss
child = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
best = collections.Counter()
while child.poll() is None:
    try:
        now = read(child.pid)
    except (OSError, ValueError):
        break
    if sum(now.values()) > sum(best.values()):
        best = now
    time.sleep(0.05)
child.wait()
with open(sys.argv[1], "w") as out:
    for k, v in best.items():
        out.write("%s\t%d\n" % (k, v))
PY
}
printf 'wait %s\n' "$seconds" >"$work/script.txt"
rm -rf "$work/data"
peak_rss "$work/game.rss" "$spotfake" shot "$work/play.png" --stage forest:1 --screen 1280x720 \
  --data-dir "$work/data" --script "$work/script.txt"
peak_rss "$work/bare.rss" "$build/bench/spotfake_bare_context" 1280 720 --hold 1
if [ -s "$work/game.rss" ] && [ -s "$work/bare.rss" ]; then
  python3 - "$work/game.rss" "$work/bare.rss" <<'PY'
import sys
def read(path):
    return {k: int(v) for k, v in (line.rstrip("\n").split("\t") for line in open(path))}
game, bare = read(sys.argv[1]), read(sys.argv[2])
diff = {k: game.get(k, 0) - bare.get(k, 0) for k in set(game) | set(bare)}
print("resident memory above the bare program, by mapping: %.1f MB (the stage %.1f MB, the bare program %.1f MB)"
      % (sum(diff.values()) / 1024, sum(game.values()) / 1024, sum(bare.values()) / 1024))
for k, v in sorted(diff.items(), key=lambda kv: -abs(kv[1])):
    if abs(v) >= 256:
        print("  %+7.1f MB  %s" % (v / 1024, k))
PY
fi

# The heap at its peak by the game's own function that asked for it, from heaptrack.
if command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
  rm -rf "$work/data"
  heaptrack -o "$work/heap" "$spotfake" shot "$work/play.png" --stage forest:1 --screen 1280x720 \
    --data-dir "$work/data" --script "$work/script.txt" >/dev/null 2>&1 || true
  trace=$(ls "$work"/heap*.zst 2>/dev/null | head -1)
  if [ -n "$trace" ]; then
    heaptrack_print -f "$trace" --print-peaks 0 --print-allocators 0 --print-temporary 0 --print-leaks 0 \
      --print-flamegraph "$work/heap.stacks" --flamegraph-cost-type peak >/dev/null 2>&1 || true
    python3 - "$work/heap.stacks" <<'PY'
import collections, sys
total, by = 0, collections.Counter()
for line in open(sys.argv[1]):
    stack, _, cost = line.rstrip("\n").rpartition(" ")
    if not cost.isdigit():
        continue
    total += int(cost)
    who = "(outside the game's code)"
    for frame in reversed(stack.split(";")):
        if "engine::" in frame or "spotfake::" in frame or "nlohmann" in frame or "tinygltf" in frame:
            who = frame.split("(")[0][:70]
            break
    by[who] += int(cost)
print("heap at its peak: %.1f MB, by the game's function that asked for it" % (total / 1e6))
for who, cost in by.most_common(14):
    print("  %6.2f MB  %s" % (cost / 1e6, who))
PY
  fi
fi
