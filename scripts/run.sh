#!/usr/bin/env bash
# Installs what is missing, builds the three programs with their man pages and icons, so
# that "cmake --install build" works afterwards (not the tests: the test command builds
# those), and starts the window with the arguments given (bash scripts/run.sh movie.mkv).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh
cmake -S "$root" -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVEX_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target parvex parvex-slice parvex-join parvex_man_pages \
  parvex_icons
exec ./build/ui/parvex "$@"
