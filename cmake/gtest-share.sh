#!/usr/bin/env bash
# Runs one share of a GoogleTest executable's cases (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX
# say which) in one process. Usage: gtest-share.sh FILTER PROGRAM [ARGS...]; PROGRAM may be
# an emulator followed by the executable. PARVEX_TEST_EXCLUDE, an extended regular expression
# as "ctest -E" takes it, leaves out the cases whose full names it matches.
set -euo pipefail
filter="$1"
shift
if [ -n "${PARVEX_TEST_EXCLUDE:-}" ]; then
  # The list goes through a file: a program under Wine is never run in a pipeline.
  list="$(mktemp)"
  trap 'rm -f "$list"' EXIT
  env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX "$@" --gtest_filter="$filter" --gtest_list_tests \
    </dev/null >"$list"
  # "Suite." lines, then each case indented; the names are the suite's and the case's.
  excluded="$(tr -d '\r' <"$list" | awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }' |
    { grep -E -- "$PARVEX_TEST_EXCLUDE" || true; } | paste -sd: -)"
  if [ -n "$excluded" ]; then
    case "$filter" in
      *-*) filter="$filter:$excluded" ;;
      *) filter="$filter-$excluded" ;;
    esac
  fi
fi
exec "$@" --gtest_filter="$filter" --gtest_brief=1 </dev/null
