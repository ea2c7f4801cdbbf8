# Cross build of the whole editor for 64-bit Windows with Debian's MinGW-w64 compiler (the
# POSIX-thread variant) against the Qt, QScintilla, curl and Clipper that
# tools/windows/deps.sh builds into its cache. Unlike MinGW-w64.cmake the programs link the
# MinGW runtime and Qt as DLLs, which the package folder carries beside them.
#   -DTOVIX_WINDOWS_PREFIX=<the cache prefix>   (tools/windows/deps.sh --prefix prints it)
# The same file builds qtbase itself (without the prefix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOVIX_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TOVIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIX_MINGW_PREFIX}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVIX_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${TOVIX_MINGW_PREFIX})
if(TOVIX_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TOVIX_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${TOVIX_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
