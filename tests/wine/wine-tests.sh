#!/usr/bin/env bash
# The Windows link tests under Wine, for ctest (tests/wine/CMakeLists.txt):
#   wine-tests.sh prefix PREFIX        create the build folder's prefix once; start the
#                                      wineserver so that the tests do not pay for it
#   wine-tests.sh run PREFIX BINDIR    run every test program of the cross build
#   wine-tests.sh classes PREFIX TESTS register a class with Wine's reg tool, end the server,
#                                      and let the platform tests read the prefix's files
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
    # The server stays up between the test programs (ends 120 s after the last) and the
    # prefix's own services run already, started here with no output of ctest's to hold
    # (ctest waits until every process that has its pipe has ended).
    wineserver -p 120 </dev/null >/dev/null 2>&1 || true # one may run already
    wineboot </dev/null >/dev/null 2>&1
    ;;
  run)
    status=0
    for program in "$3"/win_*_tests.exe; do
      echo "== $(basename "$program")"
      wine "$program" || status=1
    done
    exit $status
    ;;
  classes)
    # A class registered by Wine's own tool; the registry files are written when the
    # server ends. Then the reader of this program reads the files.
    key='HKCU\Software\Classes\CLSID\{5A5A0001-0000-4000-8000-00000000FACE}'
    wine reg add "$key\ProgID" /ve /d Tovix.WineTest.1 /f >/dev/null
    wine reg add "$key\VersionIndependentProgID" /ve /d Tovix.WineTest /f >/dev/null
    wine reg add "$key\InprocServer32" /ve /t REG_EXPAND_SZ \
      /d '%SystemRoot%\system32\ole32.dll' /f >/dev/null
    wine reg add "$key\Control" /f >/dev/null
    wineserver -k || true
    wineserver -w
    TOVIX_WINE_TEST_PREFIX=$WINEPREFIX exec "$3" --gtest_filter='WinePrefixFiles.*'
    ;;
  stop)
    wineserver -k || true
    ;;
  *)
    echo "usage: $0 prefix|run|classes|stop PREFIX [BINDIR|TESTS]" >&2
    exit 2
    ;;
esac
