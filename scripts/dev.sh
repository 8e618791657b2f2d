#!/usr/bin/env bash
# Set-up, build, play and test on a Debian machine.
#   scripts/dev.sh play [ARGS...]   install what is missing, build, start the game
#   scripts/dev.sh test             install what is missing, build, run every test (also under ASan/UBSan)
#   scripts/dev.sh build            install what is missing and build
#   scripts/dev.sh setup            only install what is missing
# Packages come from Debian only; installing needs root (sudo is used when not root).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libglm-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  fonts-ipafont-gothic xvfb xauth
  python3-fonttools linux-perf time bc
)

setup() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs="$(nproc 2>/dev/null || echo 2)"

build() {  # build DIR [cmake options...]
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

command="${1:-play}"
[ $# -gt 0 ] && shift
case "$command" in
  setup) setup ;;
  build) setup; build build ;;
  play)
    setup
    build build
    # With no arguments, start on forest stage 1: the menu scene is a placeholder for now.
    if [ $# -eq 0 ]; then set -- --stage forest:1; fi
    exec ./build/spotfake play "$@"
    ;;
  test)
    setup
    build build
    (cd build && ctest --output-on-failure -j"$jobs")
    ./build/spotfake validate
    # The same suite with AddressSanitizer and UndefinedBehaviorSanitizer: a weak-handle
    # engine must show it never touches freed memory.
    build build-asan -DSPOTFAKE_SANITIZE=ON -DSPOTFAKE_BENCH=OFF
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
       ctest --output-on-failure -j"$jobs")
    ;;
  *)
    echo "usage: scripts/dev.sh play|test|build|setup" >&2
    exit 2
    ;;
esac
