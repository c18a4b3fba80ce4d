#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests into build-win/ (or DIR), installing
# what is missing first. Usage: build-win.sh [DIR [cmake options...]]
# The build makes the installer and the portable zip too (build-win/Parvex-*-setup.exe,
# Parvex-*-portable.zip). The tests run under Wine: (cd build-win && ctest)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-win}"
[ $# -gt 0 ] && shift
bash "$root/scripts/deps.sh" --windows
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

# The tree's own Wine prefix, made before the build: gtest's discovery runs each test .exe
# under Wine, and a first run that has to make the prefix takes longer than it may.
export WINEPREFIX="$dir/wine"
"$root/cmake/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true

cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVEX_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "${PARVEX_JOBS:-$(nproc)}"
