#!/usr/bin/env bash
# Installs what is missing, builds the three programs (not the tests: the test command builds
# those) and starts the window with the arguments given (bash scripts/run.sh movie.mkv).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh
cmake -S "$root" -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVEX_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target parvex parvex-slice parvex-join
exec ./build/ui/parvex "$@"
