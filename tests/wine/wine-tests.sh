#!/usr/bin/env bash
# The Windows link tests under Wine, for ctest (tests/wine/CMakeLists.txt):
#   wine-tests.sh prefix PREFIX        create the build folder's prefix once; start the
#                                      wineserver so that the tests do not pay for it
#   wine-tests.sh run PREFIX BINDIR    run every test program of the cross build
#   wine-tests.sh stop PREFIX          end the wineserver (its registry files are written)
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
# No Mono or Gecko downloads, no window ever shown.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

case "$action" in
  prefix)
    if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/.tovix-ready" ]; then
      rm -rf "$WINEPREFIX"
      wineboot -i </dev/null >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.tovix-ready"
    fi
    # Stays up between the test programs (ends 120 s after the last); its output must not
    # hold the test runner's pipe open.
    wineserver -p 120 </dev/null >/dev/null 2>&1
    ;;
  run)
    status=0
    for program in "$3"/win_*_tests.exe; do
      echo "== $(basename "$program")"
      wine "$program" || status=1
    done
    exit $status
    ;;
  stop)
    wineserver -k || true
    ;;
  *)
    echo "usage: $0 prefix|run|stop PREFIX [BINDIR]" >&2
    exit 2
    ;;
esac
