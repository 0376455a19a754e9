# Cross-compiling for 64-bit Windows with Debian's mingw-w64 tool chain.
# Usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake ...
#
# The posix threading flavour of the compilers is preferred: its C++ library has std::thread,
# std::mutex and friends, which the win32 flavour of this compiler generation lacks. Programs
# built with it are linked statically, so they still need no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TIDE_MINGW_PREFIX x86_64-w64-mingw32)
foreach(flavour -posix "")
  find_program(TIDE_MINGW_CXX NAMES ${TIDE_MINGW_PREFIX}-g++${flavour})
  find_program(TIDE_MINGW_CC NAMES ${TIDE_MINGW_PREFIX}-gcc${flavour})
  if(TIDE_MINGW_CXX AND TIDE_MINGW_CC)
    break()
  endif()
endforeach()
if(NOT TIDE_MINGW_CXX OR NOT TIDE_MINGW_CC)
  message(FATAL_ERROR "${TIDE_MINGW_PREFIX}-g++ not found: install mingw-w64 (./setup.sh)")
endif()
set(CMAKE_C_COMPILER ${TIDE_MINGW_CC})
set(CMAKE_CXX_COMPILER ${TIDE_MINGW_CXX})
find_program(CMAKE_RC_COMPILER NAMES ${TIDE_MINGW_PREFIX}-windres)

# Headers and libraries come from the cross sysroot only; programs (cmake, python) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TIDE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under an emulator; let CMake know how, for try_run and ctest.
find_program(TIDE_WINE NAMES wine)
if(TIDE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TIDE_WINE})
endif()
