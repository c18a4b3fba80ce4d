# Cross-builds the Windows programs with Debian's MinGW-w64 (posix threads, so that
# std::thread and std::mutex work) and runs them under Wine:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_parvex_mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_parvex_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_parvex_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_parvex_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_parvex_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib's import library would make the programs need a zlib1.dll beside them.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# One .exe with no DLL beside it: the C++ runtime, libgcc and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests, and gtest's discovery of them, run the .exe files through Wine in this tree's own
# prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
