#!/usr/bin/env bash
# Installs, runs and uninstalls the Windows setup under Wine, silently, in the build tree's
# prefix. Usage: check-installer.sh SETUP.exe RUN.exe PROGRAM...
# RUN.exe is started with --version from the installed folder; PROGRAM... are the targets the
# setup installs (their .exe files).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
setup="$1" run="$2"
shift 2
wine=("$root/cmake/wine-run.sh")
# The prefix wine-run.sh picks, so that its files can be looked at from here.
dir="$PWD"
while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
export WINEPREFIX="${WINEPREFIX:-$dir/wine}"
"${wine[@]}" cmd /c exit 0 </dev/null >/dev/null 2>&1

fail() { echo "FAIL: $*" >&2; exit 1; }
reg() { "${wine[@]}" reg "$@" </dev/null 2>/dev/null | tr -d '\r'; }
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Parvex'
# Not the default folder, so that /D= is seen to count. No space in it: wine quotes such an
# argument, and the installer takes a quoted /D= for none.
folderWin='C:\Apps\Parvex-check'
folder="$WINEPREFIX/drive_c/Apps/Parvex-check"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Parvex"
# The user's settings, in the key of the one literal name the program keeps them under, and a
# file of the user's: the uninstaller must leave both.
settingsKeys=('HKCU\HKEY_CURRENT_USERSoftwareMorrowfenParvex')
settingsFile="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Morrowfen/Parvex/notes.txt"

# Also what a failed or interrupted run left installed, so that the next run starts clean.
cleanup() {
  for key in "${settingsKeys[@]}" "$uninstallKey"; do reg delete "$key" /f >/dev/null || true; done
  rm -rf "$(dirname "$settingsFile")" "$folder" "$menu"
}
cleanup
trap cleanup EXIT
for key in "${settingsKeys[@]}"; do
  for name in Settings Options; do
    reg add "$key" /v $name /t REG_BINARY /d 0102030405 /f >/dev/null || fail "cannot plant $key"
  done
done
mkdir -p "$(dirname "$settingsFile")" && echo kept >"$settingsFile"

start=$SECONDS
"${wine[@]}" "$setup" /S "/D=$folderWin" </dev/null >/dev/null 2>&1 || fail "setup ended with $?"
echo "installed in $((SECONDS - start)) s"

for program in "$@"; do
  [ -f "$folder/$program.exe" ] || fail "$program.exe is not installed"
done
[ -f "$folder/Uninstall Parvex.exe" ] || fail "no uninstaller"
[ -f "$menu/Uninstall Parvex.lnk" ] || fail "no Start-menu shortcut to the uninstaller"
if printf '%s\n' "$@" | grep -qx parvex; then
  [ -f "$menu/Parvex.lnk" ] || fail "no Start-menu shortcut to Parvex"
fi
entry="$(reg query "$uninstallKey")" || fail "no Add/Remove Programs entry"
value() { printf '%s\n' "$entry" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
[ "$(value DisplayName)" = Parvex ] || fail "DisplayName: $(value DisplayName)"
[ "$(value Publisher)" = Morrowfen ] || fail "Publisher: $(value Publisher)"
[ "$(value DisplayVersion)" = "$(basename "$setup" | sed 's/^Parvex-\(.*\)-setup\.exe$/\1/')" ] ||
  fail "DisplayVersion: $(value DisplayVersion)"
[ "$(value InstallLocation)" = "$folderWin" ] || fail "InstallLocation: $(value InstallLocation)"
[ "$(value DisplayIcon)" = "$folderWin\\$1.exe,0" ] || fail "DisplayIcon: $(value DisplayIcon)"
[ "$(value UninstallString)" = "\"$folderWin\\Uninstall Parvex.exe\"" ] ||
  fail "UninstallString: $(value UninstallString)"
quiet="$(value QuietUninstallString)"
[ "$quiet" = "\"$folderWin\\Uninstall Parvex.exe\" /S" ] || fail "QuietUninstallString: $quiet"

# Each installed program carries the icon at every size and the version resource.
version="$(value DisplayVersion)"
work="$(mktemp -d)"
trap 'cleanup; rm -rf "$work"' EXIT
for program in "$@"; do
  exe="$folder/$program.exe"
  wrestool -x --type=14 -o "$work/$program.ico" "$exe" || fail "$program.exe has no icon"
  sizes="$(icotool -l "$work/$program.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | paste -sd' ')"
  [ "$sizes" = "16 24 32 48 64 128 256" ] || fail "$program.exe icon sizes: $sizes"
  info="$(wrestool -x --raw --type=16 "$exe" | strings -el | paste -sd' ')"
  for pair in "CompanyName Morrowfen" "ProductName Parvex" "ProductVersion $version" \
              "FileVersion $version" "OriginalFilename $program.exe"; do
    [[ " $info " == *" $pair "* ]] || fail "$program.exe version resource lacks $pair: $info"
  done
done

# The installed copy starts: static linking left no DLL for it to miss.
"${wine[@]}" "$folderWin\\$run" --version </dev/null >/dev/null 2>&1 || fail "$run --version: $?"

# The uninstall started from its Start-menu shortcut, quietly. The uninstaller copies itself
# to the temporary folder and that copy does the work after wine has returned, so this waits
# for it.
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Parvex\Uninstall Parvex.lnk'
start=$SECONDS
"${wine[@]}" start /wait "$shortcut" /S </dev/null >/dev/null 2>&1 ||
  fail "the uninstaller's shortcut ended with $?"
gone=0
for _ in $(seq 1 120); do
  if [ ! -e "$folder" ] && [ ! -e "$menu" ] && ! reg query "$uninstallKey" >/dev/null; then
    gone=1
    break
  fi
  sleep 0.5
done
[ $gone = 1 ] || fail "left behind: $(ls -A "$folder" "$menu" 2>&1 | tr '\n' ' ')"
echo "uninstalled in $((SECONDS - start)) s"

for key in "${settingsKeys[@]}"; do
  for name in Settings Options; do
    reg query "$key" /v $name | grep -q 0102030405 || fail "the uninstall removed $key\\$name"
  done
done
[ "$(cat "$settingsFile")" = kept ] || fail "the uninstall removed $settingsFile"
echo "installer: passed"
