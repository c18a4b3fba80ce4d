#!/usr/bin/env bash
# Runs a Windows program under Wine for the Windows build tree's tests.
# The prefix defaults to a folder beside this tree's CTestTestfile (WINEPREFIX overrides it).
# PARVEX_WINE_GRAPHICS=null gives the window tests Wine's display driver that draws nowhere,
# in a prefix of that name beside the default one.
# Its first use creates the prefix and starts one wineserver detached from every pipe:
# a wineserver that wine starts on its own inherits the caller's output pipe, and ctest (or
# any pipeline) then waits for a program that never ends; a persistent one also spares
# each test case the server's start, 5 s instead of 0.2 s.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  dir="$PWD"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  [ "$dir" = / ] && dir="$PWD"
  # A prefix of its own for another display driver, so that the other tests' stays as it is.
  WINEPREFIX="$dir/wine${PARVEX_WINE_GRAPHICS:+-$PARVEX_WINE_GRAPHICS}"
fi
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
(
  flock 9
  # Nothing started here may inherit the lock (9>&-): Wine's services outlive the prefix's
  # making and would hold it for good. A second wineserver while one is up for this prefix
  # is harmless: it exits at once.
  setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
  fi
  # The window tests' windows are driven with messages and drawn nowhere.
  if [ -n "${PARVEX_WINE_GRAPHICS:-}" ] &&
     [ ! -f "$WINEPREFIX/graphics-$PARVEX_WINE_GRAPHICS" ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$PARVEX_WINE_GRAPHICS" /f \
      </dev/null >/dev/null 2>&1 9>&-
    # The desktop process the prefix's making started has no driver: a server started
    # afresh, and its services and desktop started here detached as above, take the one named.
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
    setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
    wineboot </dev/null >/dev/null 2>&1 9>&- || true
    touch "$WINEPREFIX/graphics-$PARVEX_WINE_GRAPHICS"
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
