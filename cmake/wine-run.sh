#!/usr/bin/env bash
# Runs a Windows program under Wine for the Windows build tree's tests.
# The prefix defaults to a folder beside this tree's CTestTestfile (WINEPREFIX overrides it).
# Its first use creates the prefix and starts one wineserver detached from every pipe:
# a wineserver that wine starts on its own inherits the caller's output pipe, and ctest (or
# any pipeline) then waits for a program that never ends; a persistent one also spares
# each test case the server's start, 5 s instead of 0.2 s.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  dir="$PWD"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  [ "$dir" = / ] && dir="$PWD"
  WINEPREFIX="$dir/wine"
fi
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
(
  flock 9
  # Nothing started here may inherit the lock (9>&-): Wine's services outlive the prefix's
  # making and would hold it for good. A second wineserver while one is up for this prefix
  # is harmless: it exits at once, with status 2.
  fresh=0
  setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- && fresh=1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
  elif [ "$fresh" = 1 ]; then
    # A new server for a prefix made before (after wineserver -k or a restart): its services
    # start here, detached, rather than under the first test, whose output pipe they would
    # hold open until ctest gave up on it.
    wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
  # The window tests make real windows: Wine's null display driver gives them a desktop
  # without an X server, the same from a terminal, over ssh or under ctest. Programs without
  # a window do not notice it. Looked at by a user, a window wants a prefix of its own.
  if [ ! -f "$WINEPREFIX/.null-display" ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 9>&- &&
      touch "$WINEPREFIX/.null-display"
    # The desktop's process may have started with the other driver; a fresh server starts
    # the next one with this.
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
    setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
    # Its services and desktop start here, detached, rather than under the first test, whose
    # output pipe they would hold open.
    wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
