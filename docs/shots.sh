#!/usr/bin/env bash
# Remakes the pictures of the README from the game itself (spotfake shot: offscreen, no
# display needed). Run from anywhere after a build: docs/shots.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
spotfake="${1:-$here/build}/spotfake"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shot NAME SCREEN SCRIPT [ARGS...]: one picture, each from a fresh save folder.
shot() {
  local name="$1" screen="$2" script="$3"; shift 3
  printf '%b' "$script" > "$work/$name.txt"
  "$spotfake" shot "$here/docs/$name.png" --screen "$screen" --script "$work/$name.txt" \
    --data-dir "$work/data-$name" "$@" > /dev/null
}

mid='wait 4.5\ntap-object axe(Fake)\nwait 0.4\ntap-object butterfly(True)\nwait 0.3\ntap 600 300\nwait 0.15\n'
shot menu 1920x1080 'wait 0.5\n' --scene "Select(Test)"
shot stage-list 1920x1080 'prefs f_clear[1] 11\nprefs f_clear[2] 12\nwait 0.5\nclick Start Button\nwait 0.3\nclick Forest Button\nwait 0.3\n' --scene "Select(Test)"
shot stage-16x9 1920x1080 "$mid" --stage forest:1
shot stage-19.5x9 2340x1080 "$mid" --stage forest:1
shot stage-4x3 1440x1080 "$mid" --stage forest:1
shot sea-two-finds 1920x1080 'wait 4.5\ntap-object seagull(Fake)\nwait 0.3\ntap-object swarm(Fake)\nwait 0.5\n' --stage sea:1
shot volume-panel 1920x1080 'wait 4.5\ntap-object axe(Fake)\nwait 0.5\nclick Sound Button\nwait 0.3\n' --stage forest:1
shot clear 1920x1080 'wait 4.5\ntap-object axe(Fake)\ntap-object banana(Fake)\ntap-object butterfly(True)\ntap-object pigeon(Fake)\ntap-object shovel(Fake)\nwait 1.2\n' --stage forest:1
shot hint 1920x1080 'wait 4.5\ntap-object broom(Fake)\nwait 31\nclick Hint Button\nframes 24\n' --stage forest:2
# The phone pictures (844x390 at pixel ratio 3, and upright) come from the phone test.
if [ -f "$here/build-web/site/sw.js" ] && [ -d "$here/web/test/node_modules/playwright-core" ]; then
  node "$here/web/test/phone.test.mjs" "$here/build-web/site" --shots "$here/docs" > /dev/null || true
fi
echo "pictures written to docs/"
