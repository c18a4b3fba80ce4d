#!/usr/bin/env bash
# Slices one source with the Linux tools and with the Windows tools under Wine and checks that
# every file they write (slices, .bat, .sha256, .sh, .par2 volumes) is the same byte for byte,
# then joins the Windows slices with the Windows join. The source holds CR, LF, ^Z and NUL,
# the bytes a text-mode Windows file would change, and has a non-ASCII name.
# Usage: check-win-identical.sh LINUX_TOOLS_DIR WIN_TREE; exit 77 (skipped) without the
# Windows tools or Wine.
set -euo pipefail
linux="$1"
wintree="$(cd "$2" 2>/dev/null && pwd)" || wintree="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$wintree/tools/parvex-slice.exe" ] || ! command -v wine >/dev/null; then
  echo "skipped: no Windows tools in $wintree/tools, or no wine"
  exit 77
fi
export WINEPREFIX="${WINEPREFIX:-$wintree/wine}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/win"
src="caf$(printf '\xc3\xa9').bin"
{
  for _ in $(seq 1 3000); do printf 'a\r\nb\nc\x1ad\x00e\r'; done
  head -c 300000 /dev/urandom
} >"$work/$src"
for side in linux win; do cp "$work/$src" "$work/$side/$src"; done
opts=(--quiet --size 100K --checksums --sh --recovery 2)
(cd "$work/linux" && "$linux/parvex-slice" "${opts[@]}" "$src" part)
(cd "$work/win" && "$root/cmake/wine-run.sh" "$wintree/tools/parvex-slice.exe" "${opts[@]}" \
   "$src" part </dev/null)
status=0
linux_files="$(cd "$work/linux" && ls | sort)"
win_files="$(cd "$work/win" && ls | sort)"
if [ "$linux_files" != "$win_files" ]; then
  echo "the tools wrote different files:"
  diff <(echo "$linux_files") <(echo "$win_files") || true
  status=1
fi
for f in $linux_files; do
  [ -f "$work/win/$f" ] || continue
  cmp "$work/linux/$f" "$work/win/$f" || status=1
done
rm "$work/win/$src"
(cd "$work/win" && "$root/cmake/wine-run.sh" "$wintree/tools/parvex-join.exe" --quiet part.001 \
   </dev/null) || status=1
cmp "$work/$src" "$work/win/$src" || status=1
[ $status = 0 ] && echo "$(echo "$linux_files" | wc -l) files identical; the Windows join restored the source"
exit $status
