#!/usr/bin/env bash
# What the game takes on disk once installed: the spotfake binary and its plugins (the HTTP
# client and the collector, libspotfake_*.so next to it) stripped of their symbols and
# debug information (stripped into a temporary copy; the build is left as it is) plus every
# file of the assets folder, in bytes as the files hold them (not disk blocks).
#   bench/installed_size.sh [BUILD_DIR] [ASSETS_DIR]
# Prints the binary, each assets folder, the whole, and the whole without the scripts' C++
# sources (Assets/*/*.cpp, *.h), which are compiled into the binary and read by nothing at run
# time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
assets="${2:-$here/Assets}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

strip -o "$work/spotfake" "$build/spotfake"
binary=$(stat -c %s "$work/spotfake")
for plugin in "$build"/libspotfake_*.so; do
  [ -e "$plugin" ] || continue
  strip -o "$work/$(basename "$plugin")" "$plugin"
  binary=$((binary + $(stat -c %s "$work/$(basename "$plugin")")))
done

mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
bytes() { find "$@" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

printf 'binary and plugins (stripped): %s\n' "$(mb "$binary")"
for dir in "$assets"/*/; do
  printf '  %s: %s\n' "$(basename "$dir")" "$(mb "$(bytes "$dir")")"
done
all=$(bytes "$assets")
sources=$(find "$assets" -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
printf 'assets: %s (of it C++ sources %s)\n' "$(mb "$all")" "$(mb "$sources")"
printf 'installed: %s (binary + assets); without the C++ sources %s\n' \
  "$(mb $((binary + all)))" "$(mb $((binary + all - sources)))"
