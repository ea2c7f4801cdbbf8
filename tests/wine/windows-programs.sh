#!/usr/bin/env bash
# The Windows programs (tools/windows/build.sh) under Wine 64-bit, in a prefix of their own with
# Wine's X11 display driver on an Xvfb server of their own:
#   windows-programs.sh DIST NATIVE_BIN [SCREENSHOT.png]
# DIST is the Windows folder (bin/ and share/), NATIVE_BIN the Linux build's bin/ (its
# tovix-check is the reference). Each check prints "PASS name" or "FAIL name" with what it saw;
# the status is 1 when one failed.
#   self-check       tovix-editor.exe --self-check exits 0, finds ui.csv and the manual beside
#                    it, shows its window and seals through the data protection API
#   check-parity     tovix-check.exe prints what the Linux tovix-check prints on samples/ and
#                    tests/data/checker (after Z:\... -> /..., backslash -> slash in the path
#                    part, CR LF -> LF)
#   non-ascii-name   a script named "Grüße 日本.txt" opens from the editor's command line, and
#                    tovix-check.exe reads it by that name
#   editor-window    the editor's window opens on a sample script with colouring (more than a
#                    handful of colours in the text area); the screenshot is kept when asked
# Environment: TOVIX_WINE_PREFIX (default build-windows/wine-prefix-x11), TOVIX_WINE_DISPLAY
# (an X display number to use for the own Xvfb; default the first free one from 51).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
shot=${3:-}
export WINEPREFIX=${TOVIX_WINE_PREFIX:-$root/build-windows/wine-prefix-x11}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko download
export TOVIX_LINK_NAMESPACE=tovix-wine-programs
work=$(mktemp -d)
status=0
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "PASS $1"; }
fail() { echo "FAIL $1: $2"; status=1; }

# Windows path of a Linux path (Wine's Z: drive is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# An X server of our own.
display=${TOVIX_WINE_DISPLAY:-}
if [ -z "$display" ]; then
  for n in $(seq 51 99); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
  done
fi
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# The prefix, made once (the X11 driver is Wine's default).
if [ ! -f "$WINEPREFIX/.tovix-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.tovix-ready"
fi
wineserver -p 60 </dev/null >/dev/null 2>&1 || true
wineboot </dev/null >/dev/null 2>&1

editor=$dist/bin/tovix-editor.exe
transcript=$work/prompts.txt
export TOVIX_PROMPT_TRANSCRIPT=$transcript

# --- self-check
out=$(timeout 120 wine "$editor" --self-check 2>/dev/null | tr -d '\r')
rc=$?
if [ $rc -eq 0 ] && grep -q '^ui.csv: .*share[\\/]tovix-editor[\\/]ui.csv$' <<<"$out" &&
   grep -qx 'texts: loaded' <<<"$out" && grep -q '^manual: file:///' <<<"$out" &&
   grep -qx 'window: shown' <<<"$out" && grep -qx 'sealing: works' <<<"$out"; then
  pass self-check
else
  fail self-check "exit $rc: $(tr '\n' '|' <<<"$out")"
fi

# --- check-parity: the Linux checker's output is the reference.
normalise() {
  # CR LF -> LF; in each line's leading path (up to ":LINE:"), Z:\ -> / and \ -> /.
  python3 -c '
import re, sys
for line in sys.stdin.read().replace("\r\n", "\n").splitlines():
    m = re.match(r"^(.*?)(:\d+:\d+: .*|: .*)$", line)
    head, tail = (m.group(1), m.group(2)) if m else (line, "")
    if re.match(r"^[Zz]:[\\/]", head):
        head = head[2:]
    print(head.replace("\\", "/") + tail)'
}
parity_ok=1
for target in samples tests/data/checker; do
  expected=$("$native/tovix-check" -r "$root/$target" 2>&1; echo "exit $?")
  actual=$(cd "$root" && timeout 300 wine "$dist/bin/tovix-check.exe" -r "$(winpath "$root/$target")" 2>&1; echo "exit $?")
  if ! diff <(normalise <<<"$expected") <(normalise <<<"$actual") >"$work/parity.diff"; then
    parity_ok=0
    fail check-parity "$target differs: $(head -c 1500 "$work/parity.diff")"
  fi
done
[ $parity_ok -eq 1 ] && pass check-parity

# --- non-ascii-name
named="$work/Grüße 日本.txt"
cp "$root/samples/sales_order.txt" "$named"
lines=$(( $(tr -d '\r' <"$named" | wc -l) + 1 )) # the self-check counts line breaks + 1
out=$(timeout 120 wine "$editor" --self-check "$(winpath "$named")" 2>/dev/null | tr -d '\r')
checked=$(timeout 120 wine "$dist/bin/tovix-check.exe" "$(winpath "$named")" 2>&1 | tr -d '\r')
crc=$?
if grep -qF "document: $(winpath "$named") ($lines lines)" <<<"$out" && [ $crc -eq 0 ]; then
  pass non-ascii-name
else
  fail non-ascii-name "editor: $(grep '^document' <<<"$out" | tr '\n' '|') checker: $checked ($lines lines)"
fi

# --- editor-window: the window on a sample, with colouring.
wine "$editor" "$(winpath "$root/samples/sales_order.txt")" >/dev/null 2>&1 &
window=""
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name 'sales_order' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  fail editor-window "no window titled with the script within 60 s"
else
  sleep 3 # the colouring runs once the event loop is idle
  if command -v import >/dev/null; then
    import -window root "$work/shot.ppm" 2>/dev/null
    colours=$(python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
# binary PPM: P6\n<w> <h>\n<max>\n<pixels>
parts = data.split(b"\n", 3)
w, h = map(int, parts[1].split())
pixels = parts[3]
seen = set()
for y in range(h // 4, h * 3 // 4):
    row = pixels[y * w * 3:(y + 1) * w * 3]
    for x in range(w // 8, w * 7 // 8, 2):
        r, g, b = row[3 * x:3 * x + 3]
        # saturated colours only: keywords, strings, comments; not greys or anti-aliasing of black
        if max(r, g, b) - min(r, g, b) > 60:
            seen.add((r >> 4, g >> 4, b >> 4))
print(len(seen))' "$work/shot.ppm")
    [ -n "$shot" ] && import -window root "$shot" 2>/dev/null
    if [ "${colours:-0}" -ge 3 ]; then
      pass "editor-window ($colours saturated colours)"
    else
      fail editor-window "the text area shows ${colours:-no} saturated colours"
    fi
  else
    pass "editor-window (window seen; no ImageMagick import for the colour check)"
  fi
fi
wineserver -k 2>/dev/null || true
if [ -s "$transcript" ]; then
  echo "prompts shown:"; cat "$transcript"
fi
exit $status
