#!/usr/bin/env bash
# Fails when a tracked C++ file is not laid out as .clang-format says, and names each such
# file. One clang-format run over all of them; nothing is changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
                         \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

report="$(clang-format --dry-run -Werror "${files[@]}" 2>&1)" && exit 0
echo "These files differ from .clang-format (fix with: clang-format -i FILE...):" >&2
grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
exit 1
