#!/usr/bin/env bash
# Checks a built tree the way a user's machine sees it: installs it into a temporary
# DESTDIR, validates the desktop entry and the metainfo there, checks the icons, man pages
# and programs, then packs it with cpack and checks the package's contents and fields.
# Usage: check-install.sh BUILD_DIR --programs NAME... --man-pages NAME...
set -euo pipefail

build="$(cd "$1" && pwd)"
shift
programs=()
manPages=()
list=
for arg in "$@"; do
  case "$arg" in
    --programs) list=programs ;;
    --man-pages) list=manPages ;;
    *) [ "$list" = programs ] && programs+=("$arg") || manPages+=("$arg") ;;
  esac
done

appId=example.morrowfen.Parvex
iconSizes=(16 22 24 32 48 64 128 256)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Every path the install must hold, relative to the prefix.
expected_paths() {
  for p in "${programs[@]}"; do echo "bin/$p"; done
  for m in "${manPages[@]}"; do echo "share/man/man1/$m.1.gz"; done
  echo "share/applications/$appId.desktop"
  echo "share/metainfo/$appId.metainfo.xml"
  echo "share/icons/hicolor/scalable/apps/$appId.svg"
  for s in "${iconSizes[@]}"; do echo "share/icons/hicolor/${s}x${s}/apps/$appId.png"; done
  echo "share/doc/parvex/copyright"
}

# Width and height from a PNG's header, as "WxH".
png_size() {
  local bytes
  bytes=($(od -An -tu1 -j16 -N8 "$1"))
  echo "$(((bytes[0] << 24) + (bytes[1] << 16) + (bytes[2] << 8) + bytes[3]))x$(((bytes[4] << 24) + (bytes[5] << 16) + (bytes[6] << 8) + bytes[7]))"
}

check_tree() {
  local prefix="$1"
  while read -r path; do
    [ -f "$prefix/$path" ] || fail "not installed: $path"
  done < <(expected_paths)
  for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "not executable: bin/$p"
  done
  for s in "${iconSizes[@]}"; do
    local png="$prefix/share/icons/hicolor/${s}x${s}/apps/$appId.png"
    [ -f "$png" ] && [ "$(png_size "$png")" = "${s}x${s}" ] || fail "icon $png is not ${s}x${s}"
  done
  for m in "${manPages[@]}"; do
    gzip -dc "$prefix/share/man/man1/$m.1.gz" | grep -q "^\.SH NAME" || fail "man page $m has no NAME"
  done
}

check_desktop_files() {
  local prefix="$1"
  local entry="$prefix/share/applications/$appId.desktop"
  desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
  appstreamcli validate --no-net "$prefix/share/metainfo/$appId.metainfo.xml" ||
    fail "appstreamcli validate"
  # The entry must start an installed program and name an installed icon.
  local exec icon
  exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -x "$prefix/bin/$exec" ] || fail "Exec=$exec is not an installed program"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not installed"
  grep -q "^Categories=Utility;$" "$entry" || fail "Categories is not Utility;"
  ! grep -q "^MimeType=" "$entry" || fail "the entry claims MIME types"
}

echo "== install into a temporary DESTDIR"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/root/usr"
check_desktop_files "$work/root/usr"
for tool in parvex-slice parvex-join; do
  "$work/root/usr/bin/$tool" --version | grep -q "^$tool (Parvex) " ||
    fail "the installed $tool does not run"
done

echo "== cpack -G DEB"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null
deb=("$work"/package/parvex_*.deb)
[ -f "${deb[0]}" ] || { fail "no parvex_*.deb"; exit 1; }
echo "$(basename "${deb[0]}")"
dpkg-deb -c "${deb[0]}" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
while read -r path; do
  grep -qx "usr/$path" "$work/contents" || fail "not in the package: usr/$path"
done < <(expected_paths)
[ "$(dpkg-deb -f "${deb[0]}" Package)" = parvex ] || fail "package name is not parvex"
depends="$(dpkg-deb -f "${deb[0]}" Depends)"
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6widgets6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library"
done
[ -n "$(dpkg-deb -f "${deb[0]}" Maintainer)" ] || fail "no Maintainer"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "install tree and package checked"
