#!/usr/bin/env bash
# The Windows window program's command line answered as the Qt program answers it: the usage
# and the version on the output with status 0, wrong usage on the error stream with status 2,
# before any window opens.
# Usage: command-line.sh WINE_RUN PARVEX_EXE VERSION
set -uo pipefail
run="$1"
exe="$2"
version="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# check NAME STATUS EXPECTED_OUT EXPECTED_ERR ARGS...
check() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 4
  "$run" "$exe" "$@" </dev/null >"$work/out" 2>"$work/err"
  local got=$?
  # A window program writes Windows line ends.
  local gotOut gotErr
  gotOut="$(tr -d '\r' <"$work/out")"
  gotErr="$(tr -d '\r' <"$work/err")"
  if [ "$got" != "$status" ] || [ "$gotOut" != "$out" ] || [ "$gotErr" != "$err" ]; then
    echo "FAILED $name: status $got (expected $status)"
    echo "--- output:"; printf '%s\n' "$gotOut"
    echo "--- expected output:"; printf '%s\n' "$out"
    echo "--- errors:"; printf '%s\n' "$gotErr"
    echo "--- expected errors:"; printf '%s\n' "$err"
    failed=1
  else
    echo "ok $name"
  fi
}

usage='usage: parvex [FILE]

Opens the Parvex window, with FILE as the file to slice when one is given.

  --help     print this help and exit
  --version  print the version and exit'
tryHelp="Try 'parvex --help' for more information."

check help 0 "$usage" "" --help
check short-help 0 "$usage" "" -h
check help-wins 0 "$usage" "" --bogus movie.avi --help
check version 0 "parvex (Parvex) $version" "" --version
check bad-option 2 "" "parvex: unrecognized option '--bogus'
$tryHelp" --bogus
check extra-operand 2 "" "parvex: extra operand 'b.bin'
$tryHelp" a.bin b.bin
exit "$failed"
