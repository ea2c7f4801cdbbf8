#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 against the cross-built Qt of tools/windows/deps.sh
# and lays them out as a folder that runs as it is, plus a zip of it:
#   build-windows/            the cross build (tovix-editor, tovix-check, tovix-tools,
#                             tovix-odata, tovix-lsp, tovix-runtime-sim)
#   build-windows/dist/tovix-editor-windows-x64/        bin/*.exe with their DLLs,
#                             bin/platforms/qwindows.dll, share/tovix-editor/ (the resources)
#   build-windows/dist/tovix-editor-windows-x64.zip
# Needs the native build (build/, for tovix-render-icons, which renders the icon artwork to PNG
# because the Windows build has no Qt SVG). ./setup.sh windows runs all of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
prefix=$(tools/windows/deps.sh)
out=build-windows
dist=$out/dist/tovix-editor-windows-x64
triple=x86_64-w64-mingw32

log() { echo "windows: $*" >&2; }

# The icon artwork as 16 x 16 PNG shapes, from the native build's renderer.
[ -x build/bin/tovix-render-icons ] || cmake --build build --target tovix-render-icons
build/bin/tovix-render-icons resources/icons/artwork "$out/icon-png/artwork" >/dev/null

generator=()
[ -f "$out/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64-Qt.cmake" -DTOVIX_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQScintilla_ROOT="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTOVIX_BUILD_TESTS=OFF -DTOVIX_BUILD_BENCH=OFF -DTOVIX_ICON_PNG_DIR="$root/$out/icon-png" \
  -DCMAKE_INSTALL_PREFIX=/ >/dev/null
log "building the programs"
cmake --build "$out" --parallel "${TOVIX_WINDOWS_JOBS:-$(nproc)}"

log "laying out $dist"
rm -rf "$dist"
DESTDIR="$root/$dist" cmake --install "$out" >/dev/null
# Not installed on Linux, but part of the Windows folder: the folder tools and the simulator.
cp "$out/bin/tovix-tools.exe" "$out/bin/tovix-runtime-sim.exe" "$dist/bin/"
rm -rf "$dist/share/applications" "$dist/share/icons" # Linux desktop files
# The runtime of the compiler, Qt and its Windows platform plugin (and the native style),
# QScintilla and curl, beside the programs.
gccdir=$(dirname "$($triple-g++-posix -print-libgcc-file-name)")
cp "$gccdir/libstdc++-6.dll" "$gccdir/libgcc_s_seh-1.dll" \
   "/usr/$triple/lib/libwinpthread-1.dll" "$dist/bin/"
cp "$prefix"/bin/Qt6{Core,Gui,Widgets,PrintSupport}.dll "$prefix"/bin/libqscintilla2_qt6.dll \
   "$prefix"/bin/libcurl-4.dll "$dist/bin/"
mkdir -p "$dist/bin/platforms" "$dist/bin/styles"
cp "$prefix/plugins/platforms/qwindows.dll" "$dist/bin/platforms/"
if [ -f "$prefix/plugins/styles/qwindowsvistastyle.dll" ]; then
  cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$dist/bin/styles/"
fi

# Every DLL a program or library of the folder imports is either in the folder or one of
# Windows' own: a missing one would only show on the user's machine.
missing=$(
  for f in "$dist"/bin/*.exe "$dist"/bin/*.dll "$dist"/bin/*/*.dll; do
    $triple-objdump -p "$f" | awk '/DLL Name:/ { print $3 }'
  done | sort -u | while read -r dll; do
    [ -f "$dist/bin/$dll" ] && continue
    case "${dll,,}" in
      kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|\
      comdlg32.dll|winspool.drv|ws2_32.dll|crypt32.dll|msvcrt.dll|imm32.dll|winmm.dll|\
      uxtheme.dll|dwmapi.dll|version.dll|netapi32.dll|userenv.dll|mpr.dll|dwrite.dll|d3d9.dll|\
      d3d11.dll|dxgi.dll|shlwapi.dll|setupapi.dll|wtsapi32.dll|authz.dll|secur32.dll|\
      bcrypt.dll|wldap32.dll|normaliz.dll|iphlpapi.dll|comctl32.dll|opengl32.dll|\
      api-ms-win-*|ntdll.dll|rpcrt4.dll|shcore.dll|dbghelp.dll|d2d1.dll|oleacc.dll) ;;
      *) echo "$dll" ;;
    esac
  done)
if [ -n "$missing" ]; then
  log "DLLs missing from $dist/bin: $missing"
  exit 1
fi

(cd "$out/dist" && rm -f tovix-editor-windows-x64.zip &&
   python3 -m zipfile -c tovix-editor-windows-x64.zip tovix-editor-windows-x64)
log "ready: $dist and $out/dist/tovix-editor-windows-x64.zip"
