# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (the POSIX-thread variant,
# which gives std::thread and std::mutex). The programs run under Wine. Used with
# TOVIX_LINK_ONLY=ON: the platform layer, the plain-C++ runtime link, the headless
# simulator and their tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOVIX_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TOVIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOVIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: no MinGW runtime DLLs to copy beside them for Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
