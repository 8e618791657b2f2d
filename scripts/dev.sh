#!/usr/bin/env bash
# Set-up, build, play and test on a Debian machine.
#   scripts/dev.sh play [ARGS...]   install what is missing, build, start the game
#   scripts/dev.sh test             install what is missing, build, run every test (also under ASan/UBSan)
#   scripts/dev.sh build            install what is missing and build
#   scripts/dev.sh soak             the long probes: the store's kill loop and file fuzz (minutes)
#   scripts/dev.sh setup            only install what is missing
#   scripts/dev.sh collect [--clickhouse] [OPTIONS...]
#                                   install what is missing, build, run the analytics collector
#                                   on 127.0.0.1:8787 over SQLite in build/collector-data (or a
#                                   ClickHouse of our own, started and stopped with it); OPTIONS
#                                   go to `spotfake collect`
#   scripts/dev.sh web [--lan] [--port N]
#                                   install what is missing, build the web page into
#                                   build-web/site and serve it on 127.0.0.1 (--lan: on every
#                                   address, for a phone on the same network)
# Packages come from Debian only (and the browser test's one npm package, pinned in
# web/test/package-lock.json); installing needs root (sudo is used when not root).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libglm-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  fonts-ipafont-gothic xvfb xauth
  libtinygltf-dev libmeshoptimizer-dev python3
  python3-numpy python3-pil  # the stages' fairness check (tools/fairness)
  # the analytics client's HTTP(S) uploads
  libcpp-httplib-dev
  vorbis-tools librsvg2-bin fonts-dejavu-core
  # the web build and its browser test (fonttools also cuts the fonts)
  emscripten node-acorn fonttools nodejs chromium
  # benchmarks and profiles
  linux-perf time bc
  # the analytics collector (its HTTP server is the httplib above): its stores, the report's charts
  libsqlite3-dev sqlite3 clickhouse-server libjs-chart.js curl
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

# npm comes with some node builds and as Debian's own package with others.
setup_npm() {
  if command -v npm >/dev/null; then return 0; fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
}

# The web page: emscripten's optimiser needs Debian's node modules on NODE_PATH. Its system
# libraries are built on first use into its cache: a user's own where the shared one is
# not writable.
build_web() {
  if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
    export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/emscripten"
  fi
  NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
  NODE_PATH=/usr/share/nodejs cmake --build build-web -j"$jobs"
}

# The browser test's one npm package, at the version package-lock.json pins.
setup_browser_test() {
  setup_npm
  if [ ! -d web/test/node_modules/playwright-core ]; then
    (cd web/test && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

build() {  # build DIR [cmake options...]
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

build_game() {  # only the game binary, for play
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$jobs" --target spotfake
}

command="${1:-play}"
[ $# -gt 0 ] && shift
case "$command" in
  setup) setup ;;
  build) setup; build build ;;
  play)
    setup
    build_game
    # With no arguments the game opens the start scene and then the menu, with saved progress.
    exec ./build/spotfake play "$@"
    ;;
  test)
    setup
    build build
    (cd build && ctest --output-on-failure -j"$jobs")
    ./build/spotfake validate
    # The web build in headless Chromium: touch play, saved progress, sizes and timings.
    build_web
    setup_browser_test
    node web/test/browser.test.mjs build-web/site
    # The same page on an emulated phone: pinch, upright, double taps, thumb sizes, offline.
    node web/test/phone.test.mjs build-web/site
    # The page's analytics client: uploads on hide and close, the first visit's campaign.
    node web/test/upload.test.mjs build-web/site
    # The collector's report page in the same browser, and the page game uploading to it from
    # an origin of its own: its install record, and its events as it closes, arrive once.
    node web/test/report.test.mjs build/spotfake --site build-web/site
    # The same suite with AddressSanitizer and UndefinedBehaviorSanitizer: a weak-handle
    # engine must show it never touches freed memory.
    build build-asan -DSPOTFAKE_SANITIZE=ON -DSPOTFAKE_BENCH=OFF
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
       ctest --output-on-failure -j"$jobs")
    ;;
  soak)
    setup
    build build
    SPOTFAKE_SOAK=1 ./build/tests/spotfake_prefs_tests --gtest_filter='PrefsKill.*:PrefsFuzz.*'
    SPOTFAKE_SOAK=1 ./build/tests/spotfake_desktop_tests --gtest_filter='AssetFuzz.*'
    ;;
  collect)
    use_clickhouse=0
    if [ "${1:-}" = --clickhouse ]; then use_clickhouse=1; shift; fi
    setup
    build_game
    args=("$@")
    # The token is a setting: $SPOTFAKE_COLLECT_TOKEN, --token-file or --token; else one made
    # here at random, kept in a file only its owner reads.
    if [ -z "${SPOTFAKE_COLLECT_TOKEN:-}" ] && ! printf '%s\n' "${args[@]}" | grep -qx -- '--token\(-file\)\?'; then
      if [ ! -s build/collector-token ]; then
        (umask 077 && head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' > build/collector-token)
      fi
      args+=(--token-file build/collector-token)
      echo "the token is in build/collector-token (set \"analytics_token\" in the game's settings.json to it)"
    fi
    if [ "$use_clickhouse" = 1 ]; then
      chdir="${XDG_RUNTIME_DIR:-$here/build}/spotfake-clickhouse"
      chport="$(scripts/clickhouse.sh start "$chdir" 0 0)"
      trap 'scripts/clickhouse.sh stop "$chdir"' EXIT
      trap 'exit 130' INT TERM
      echo "ClickHouse on http://127.0.0.1:$chport/ (data in $chdir)"
      ./build/spotfake collect --clickhouse "http://127.0.0.1:$chport/spotfake" "${args[@]}"
    else
      ./build/spotfake collect --data build/collector-data "${args[@]}"
    fi
    ;;
  web)
    host=127.0.0.1 port=8080
    while [ $# -gt 0 ]; do
      case "$1" in
        --lan) host=0.0.0.0 ;;
        --port) port="${2:?--port needs a number}"; shift ;;
        *) echo "usage: scripts/dev.sh web [--lan] [--port N]" >&2; exit 2 ;;
      esac
      shift
    done
    setup
    build_web
    echo "Serving the game at http://127.0.0.1:$port/ (Ctrl-C stops)"
    if [ "$host" = 0.0.0.0 ]; then
      for a in $(hostname -I 2>/dev/null); do
        case "$a" in *:*) ;; *) echo "  on a phone on the same network: http://$a:$port/" ;; esac
      done
    fi
    exec python3 -m http.server "$port" --bind "$host" --directory build-web/site
    ;;
  *)
    echo "usage: scripts/dev.sh play|test|build|soak|setup|web|collect" >&2
    exit 2
    ;;
esac
