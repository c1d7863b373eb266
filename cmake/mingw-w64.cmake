# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 toolchain (POSIX threads)
# and runs the results under Wine. Programs are linked statically, so that they need no
# MinGW DLL beside them.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake ...    (the mingw preset does this)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELKPP_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VELKPP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELKPP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELKPP_MINGW_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${VELKPP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELKPP_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(VELKPP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKPP_WINE})
endif()
