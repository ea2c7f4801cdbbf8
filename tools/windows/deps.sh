#!/usr/bin/env bash
# Cross-builds what the Windows programs link against, for x86_64-w64-mingw32 (posix threads):
# qtbase (Core, Gui, Widgets, PrintSupport and the Windows platform plugin), QScintilla, curl
# (Schannel) and Clipper (polyclipping), from Debian's own source packages.
#
#   tools/windows/deps.sh            fetch and build what is missing; prints the prefix
#   tools/windows/deps.sh --prefix   prints the prefix only (empty and exit 1 when not built)
#   tools/windows/deps.sh --part P   builds only part P (qtbase, qscintilla, curl, clipper)
#
# Everything lives in a cache outside the clone, ${TOVIX_WINDOWS_CACHE:-~/.cache/tovix-editor},
# keyed by the source versions: sources/<package>_<version>/ and mingw64-<key>/ (the install
# prefix, with one stamp file per finished part). A later run with the same versions reuses it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${TOVIX_WINDOWS_CACHE:-$HOME/.cache/tovix-editor}
jobs=${TOVIX_WINDOWS_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

log() { echo "windows-deps: $*" >&2; }

# The versions come from the installed Linux packages (the host tools of Qt must match the Qt
# built for Windows exactly), so the cache key follows an upgrade of the machine.
# Each is "<source package> <version>".
pkg_source() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null || true; }
qt_version=$(pkg_source qt6-base-dev)
qsci_version=$(pkg_source libqscintilla2-qt6-dev)
curl_version=$(pkg_source libcurl4-openssl-dev)
clipper_version=$(pkg_source libpolyclipping-dev)
key=$(printf '%s\n' "${qt_version#* }" "${qsci_version#* }" "${curl_version#* }" "${clipper_version#* }" \
      "$(x86_64-w64-mingw32-g++-posix -dumpversion 2>/dev/null)" | sha1sum | cut -c1-12)
prefix=$cache/mingw64-$key

if [ "${1:-}" = --prefix ]; then
  [ -f "$prefix/.done-all" ] || exit 1
  echo "$prefix"
  exit 0
fi

for v in qt_version qsci_version curl_version clipper_version; do
  [ -n "${!v}" ] || { log "the Linux package for ${v%_version} is not installed (run ./setup.sh first)"; exit 1; }
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get source needs deb-src entries: add the deb-src form of the machine's own Debian
# sources (deb822 .sources or one-line lists) once, when none is there.
ensure_deb_src() {
  if apt-get source --print-uris -qq qt6-base >/dev/null 2>&1; then return 0; fi
  local out=/etc/apt/sources.list.d/tovix-deb-src.sources
  log "adding deb-src entries ($out)"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$out" ] || continue
      # One stanza per blank-line separated block; keep Debian's own (debian.org) ones.
      awk 'BEGIN { RS=""; ORS="\n\n" }
           /URIs:[^\n]*debian\.org/ && /Types:[^\n]*deb/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    if [ -f /etc/apt/sources.list ]; then
      awk '$1 == "deb" && $2 ~ /debian\.org/ {
             printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
             for (i = 4; i <= NF; i++) printf " %s", $i
             printf "\n\n" }' /etc/apt/sources.list
    fi
  } | as_root tee "$out.tmp" >/dev/null
  if [ ! -s "$out.tmp" ]; then
    as_root rm -f "$out.tmp"
    log "no Debian source entry found in /etc/apt to derive deb-src from"; exit 1
  fi
  as_root mv "$out.tmp" "$out"
  as_root apt-get update -qq >&2
}

# fetch "<source package> <version>" -> prints the unpacked source folder
fetch() {
  local pkg=${1%% *} version=${1#* }
  local dir=$cache/sources/${pkg}_${version}
  if [ ! -f "$dir/.fetched" ]; then
    ensure_deb_src
    rm -rf "$dir"; mkdir -p "$dir"
    log "fetching the source of $pkg $version"
    (cd "$dir" && apt-get source -qq --download-only "$pkg=$version" >fetch.log 2>&1 \
       && dpkg-source -x --skip-patches ./*.dsc src >>fetch.log 2>&1)
    touch "$dir/.fetched"
  fi
  echo "$dir/src"
}

toolchain=$root/cmake/MinGW-w64-Qt.cmake

build_qtbase() {
  [ -f "$prefix/.done-qtbase" ] && return 0
  local src build=$cache/build/qtbase-$key
  src=$(fetch "$qt_version")
  log "building qtbase for $triple (log: $build.log)"
  mkdir -p "$build"
  # Known to work with Debian's 6.4.2: OpenGL stays on (dynamic OpenGL; the Windows platform
  # plugin of 6.4.2 does not compile without it); Debian's tarball drops the wintab headers the
  # tablet events need. The host tools (moc, rcc, uic) are Debian's own.
  cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_network=OFF -DFEATURE_opengl_dynamic=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_jpeg=OFF \
    >"$build.log" 2>&1
  cmake --build "$build" --parallel "$jobs" >>"$build.log" 2>&1
  cmake --install "$build" >>"$build.log" 2>&1
  touch "$prefix/.done-qtbase"
}

build_qscintilla() {
  [ -f "$prefix/.done-qscintilla" ] && return 0
  local src build=$cache/build/qscintilla-$key
  src=$(fetch "$qsci_version")
  log "building QScintilla"
  rm -rf "$build"; mkdir -p "$build"
  cmake -S "$here/qscintilla" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DTOVIX_WINDOWS_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQSCI_SOURCE="$src/src" >"$build.log" 2>&1
  cmake --build "$build" --parallel "$jobs" >>"$build.log" 2>&1
  cmake --install "$build" >>"$build.log" 2>&1
  touch "$prefix/.done-qscintilla"
}

build_curl() {
  [ -f "$prefix/.done-curl" ] && return 0
  local src build=$cache/build/curl-$key
  src=$(fetch "$curl_version")
  log "building curl (Schannel)"
  rm -rf "$build"; mkdir -p "$build"
  (cd "$build" && "$src/configure" --host=$triple --prefix="$prefix" \
      CC=$triple-gcc-posix AR=$triple-ar RANLIB=$triple-ranlib \
      --with-schannel --without-openssl --without-gnutls --without-libpsl --without-brotli \
      --without-zstd --without-libidn2 --without-nghttp2 --without-librtmp --without-libssh2 \
      --without-zlib --disable-ldap --disable-ldaps --disable-manual --disable-docs \
      --enable-shared --disable-static >"$build.log" 2>&1 \
   && make -j"$jobs" -C lib >>"$build.log" 2>&1 \
   && make -C lib install >>"$build.log" 2>&1 \
   && make -C include install >>"$build.log" 2>&1 \
   && make install-pkgconfigDATA >>"$build.log" 2>&1)
  touch "$prefix/.done-curl"
}

build_clipper() {
  [ -f "$prefix/.done-clipper" ] && return 0
  local src build=$cache/build/clipper-$key
  src=$(fetch "$clipper_version")
  log "building Clipper"
  rm -rf "$build"; mkdir -p "$build"
  local cppdir=$src
  [ -f "$cppdir/clipper.cpp" ] || cppdir=$src/cpp
  mkdir -p "$prefix/include/polyclipping" "$prefix/lib/pkgconfig"
  $triple-g++-posix -O2 -std=c++17 -c "$cppdir/clipper.cpp" -o "$build/clipper.o" >"$build.log" 2>&1
  $triple-ar rcs "$prefix/lib/libpolyclipping.a" "$build/clipper.o"
  cp "$cppdir/clipper.hpp" "$prefix/include/polyclipping/"
  cat >"$prefix/lib/pkgconfig/polyclipping.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/polyclipping

Name: polyclipping
Description: polygon clipping library
Version: $(v=${clipper_version#* }; echo "${v%%-*}")
Libs: -L\${libdir} -lpolyclipping
Cflags: -I\${includedir}
EOF
  touch "$prefix/.done-clipper"
}

trap 'log "failed: the logs are in $cache/build"' ERR
mkdir -p "$cache/build" "$prefix"
if [ "${1:-}" = --part ]; then
  "build_$2"
  exit 0
fi
start=$(date +%s)
build_qtbase
build_qscintilla
build_curl
build_clipper
touch "$prefix/.done-all"
log "ready in $(( $(date +%s) - start )) s: $prefix"
echo "$prefix"
