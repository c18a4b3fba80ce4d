#!/usr/bin/env bash
# Installs what is missing, builds and starts the window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh build
exec ./build/ui/parvex "$@"
