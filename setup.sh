#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages), configures and builds, then runs
# what was asked:
#   ./setup.sh            install, configure, build
#   ./setup.sh run [FILE...]   ... and start the editor (on the files given)
#   ./setup.sh check [PATH...] ... and run tovix-check (default: over samples/)
#   ./setup.sh test            ... and run every test
#   ./setup.sh bench           ... and run the benchmarks
#   ./setup.sh package         ... and build the Debian package (build/*.deb)
#   ./setup.sh vsix            ... and build the VS Code extension (build/tovix-script-*.vsix)
#                                  with @vscode/vsce 2.x from the npm registry (nodejs and npm
#                                  from Debian when there is no npm)
#   ./setup.sh demo            ... and start the runtime simulator's window with the demo
#                                  screen and the editor beside it (own link namespace and
#                                  settings folder under build/demo)
#   ./setup.sh windows         ... and the Windows programs: Qt (Core, Gui, Widgets,
#                              PrintSupport), QScintilla, curl and Clipper cross-built with
#                              MinGW-w64 from Debian's source packages into
#                              ~/.cache/tovix-editor (once; later runs reuse it), then the
#                              programs in build-windows and the folder (and zip)
#                              build-windows/dist/tovix-editor-windows-x64[.zip]
#   ./setup.sh fuzz [SECONDS]  install clang and libFuzzer, build the fuzz harnesses in
#                              build-fuzz (ASan, UBSan) and run each for SECONDS (default 180);
#                              a finding is written to fuzz/crashes/<harness>/, whose files the
#                              tests replay
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libqscintilla2-qt6-dev qt6-webengine-dev qt6-webchannel-dev
  nlohmann-json3-dev libpolyclipping-dev libcurl4-openssl-dev libsodium-dev
  qtkeychain-qt6-dev openssl python3 dbus gnome-keyring
  fonts-liberation fonts-noto-cjk fonts-dejavu-core qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libdtl-dev ripgrep
  xvfb xauth xdotool libx11-dev imagemagick
  qt6-svg-dev adwaita-icon-theme
  dpkg-dev file help2man
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  krb5-kdc krb5-admin-server krb5-user python3-gssapi
)

install_missing() {
  local installed missing=()
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null \
              | awk '$2 == "ii" { print $1 }' || true)
  for p in "${PACKAGES[@]}"; do
    grep -qx "$p" <<<"$installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local generator=()
  [ -f build/CMakeCache.txt ] || generator=(-G Ninja)
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --parallel "$(nproc)"
}

# Packs editors/vscode with the grammar of this build and its dependencies as its
# package-lock.json pins them, with the packaging tool that editors/vscode-packaging pins
# (the 2.x line, with dependencies that run on Debian 12's Node 18).
vsix() {
  if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
    PACKAGES=(nodejs npm)
    install_missing
  fi
  local stage=build/vscode-extension tool=build/vsce version
  rm -rf "$stage"
  mkdir -p "$stage" "$tool"
  cp -r editors/vscode/. "$stage"
  build/bin/tovix-lsp --write-grammar "$stage/syntaxes/tovix.tmLanguage.json"
  (cd "$stage" && npm ci --omit=dev --no-audit --no-fund --loglevel=error)
  if ! cmp -s editors/vscode-packaging/package-lock.json "$tool/package-lock.json" ||
     [ ! -x "$tool/node_modules/.bin/vsce" ]; then
    cp editors/vscode-packaging/package.json editors/vscode-packaging/package-lock.json "$tool/"
    (cd "$tool" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  version=$(node -p 'require(process.argv[1]).version' "$PWD/$stage/package.json")
  (cd "$stage" && "$OLDPWD/$tool/node_modules/.bin/vsce" package --skip-license \
     --allow-missing-repository --out "$OLDPWD/build/tovix-script-$version.vsix")
}

FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# Builds the harnesses of fuzz/ with clang in build-fuzz and runs each for $1 seconds. Each
# harness keeps the corpus it grows in build-fuzz/corpus/<harness>; its seeds (fuzz/corpus and
# the test fixtures fuzz/CMakeLists.txt names) are gathered in build-fuzz/seeds/<harness>.
fuzz() {
  local seconds=${1:-180} harness found=() stats
  PACKAGES=("${FUZZ_PACKAGES[@]}" cmake ninja-build ccache pkg-config qt6-base-dev
            nlohmann-json3-dev libpolyclipping-dev libcurl4-openssl-dev libsodium-dev)
  install_missing
  local generator=()
  [ -f build-fuzz/CMakeCache.txt ] || generator=(-G Ninja)
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVIX_FUZZ=ON >/dev/null
  local harnesses=()
  for seeds in build-fuzz/fuzz/*.seeds; do harnesses+=("$(basename "$seeds" .seeds)"); done
  cmake --build build-fuzz --parallel "$(nproc)" --target "${harnesses[@]/#/fuzz_}"
  mkdir -p build-fuzz/logs
  for harness in "${harnesses[@]}"; do
    mkdir -p "build-fuzz/corpus/$harness" "fuzz/crashes/$harness"
    rm -rf "build-fuzz/seeds/$harness"
    mkdir -p "build-fuzz/seeds/$harness"
    while read -r seed; do
      [ -e "$seed" ] || continue
      find "$seed" -type f ! -name '.*' -size -1024k -exec cp -t "build-fuzz/seeds/$harness" {} + 2>/dev/null || true
    done <"build-fuzz/fuzz/$harness.seeds"
    echo "setup: fuzzing $harness for $seconds s"
    if ! ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
         build-fuzz/bin/"fuzz_$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
           -print_final_stats=1 -artifact_prefix="fuzz/crashes/$harness/" \
           "build-fuzz/corpus/$harness" "build-fuzz/seeds/$harness" \
           >"build-fuzz/logs/$harness.log" 2>&1; then
      found+=("$harness")
    fi
    stats=$(grep -E '^#[0-9]+.*(DONE|cov:)' "build-fuzz/logs/$harness.log" | tail -1 || true)
    echo "setup:   $stats"
    rmdir "fuzz/crashes/$harness" 2>/dev/null || true
  done
  if [ ${#found[@]} -gt 0 ]; then
    echo "setup: findings in ${found[*]} (fuzz/crashes/, logs in build-fuzz/logs/)" >&2
    return 1
  fi
  echo "setup: no findings"
}

action=${1:-build}
[ $# -gt 0 ] && shift
if [ "$action" = fuzz ]; then
  fuzz "$@"
  exit
fi

install_missing
build

case "$action" in
  build) ;;
  run)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "setup: no display found; start the editor inside a desktop session (or with xvfb-run)" >&2
      exit 1
    fi
    exec build/bin/tovix-editor "$@" ;;
  check)
    if [ $# -eq 0 ]; then set -- -r samples; fi
    exec build/bin/tovix-check "$@" ;;
  test)
    # Each test program sets up its own environment: plain ctest is all it takes.
    status=0
    ctest --test-dir build --output-on-failure --parallel "$(nproc)" || status=$?
    # The Windows programs under Wine, when Qt for MinGW was built (./setup.sh windows).
    if tools/windows/deps.sh --prefix >/dev/null; then
      echo "setup: Qt for MinGW found: building and testing the Windows programs"
      if tools/windows/build.sh; then
        tests/wine/windows-programs.sh build-windows/dist/tovix-editor-windows-x64 build/bin \
          || status=1
      else
        status=1
      fi
    else
      echo "setup: Qt for MinGW not built (./setup.sh windows): the Windows programs' tests are skipped"
    fi
    exit $status ;;
  windows)
    start=$(date +%s)
    tools/windows/build.sh
    echo "setup: the Windows programs took $(( $(date +%s) - start )) s" ;;
  bench)
    for b in build/bin/*Bench; do "$b" --benchmark_min_time=0.5; done ;;
  package)
    exec cpack --config build/CPackConfig.cmake -B build ;;
  vsix) vsix ;;
  demo)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "setup: the demo needs a desktop session (or xvfb-run)" >&2
      exit 1
    fi
    demo="$PWD/build/demo"
    mkdir -p "$demo/scripts" "$demo/config" "$demo/data"
    # Fresh demo scripts each time; the scenario names their folder.
    cp samples/demo/*.txt samples/inputscripts/debug_demo*.txt "$demo/scripts/"
    sed "s|@SCRIPTS@|$demo/scripts|g" apps/tovix-runtime-sim/scenarios/demo.json >"$demo/scenario.json"
    sed "s|@SCRIPTS@|$demo/scripts|g" samples/demo/uilog.in >"$demo/uilog.txt"
    export TOVIX_LINK_NAMESPACE=tovix-demo XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
    # The simulator reads commands from the pipe build/demo/simulator.in (from another
    # terminal: echo run-inputscript >build/demo/simulator.in); descriptor 3 keeps the pipe
    # open so that it never sees its end. It ends with the editor.
    rm -f "$demo/simulator.in"
    mkfifo "$demo/simulator.in"
    exec 3<>"$demo/simulator.in"
    build/bin/tovix-runtime-sim "$demo/scenario.json" <"$demo/simulator.in" >"$demo/simulator.log" &
    sim=$!
    trap 'kill "$sim" 2>/dev/null || true' EXIT
    for _ in $(seq 50); do grep -q '^ready' "$demo/simulator.log" 2>/dev/null && break; sleep 0.1; done
    echo "setup: simulator commands go to $demo/simulator.in, its answers to $demo/simulator.log"
    build/bin/tovix-editor "$demo/scripts/debug_demo.txt" "$demo/scripts/SAPMV45A.E0101.txt" ;;
  *) echo "usage: $0 [build|run [FILE...]|check [PATH...]|test|bench|package|vsix|demo|windows|fuzz [SECONDS]]" >&2; exit 2 ;;
esac
