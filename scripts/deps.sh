#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those.
# Usage: deps.sh [--tests | --windows]
# Without an option: what building, installing and starting the programs needs; --tests adds
# what the tests need besides, the Windows tree's included; --windows: only the Windows
# tree's (scripts/build-win.sh).
set -euo pipefail

# librsvg2-bin draws the icon's bitmaps; gf-complete, libdeflate and zlib serve the
# recovery files.
packages=(build-essential cmake g++ qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev
          librsvg2-bin libgf-complete-dev libdeflate-dev zlib1g-dev)

# The shells run the join script in every POSIX shell Debian ships (mksh brings lksh too);
# perl brings shasum, the hash tool the script falls back on. desktop-file-utils, appstream
# and dpkg-dev check the desktop entry, the metainfo and the package, which cpack builds
# with file's help (a minimal Debian has none of them). par2 checks the recovery files;
# clang and its runtime build the fuzz target, python3 writes its forged seeds; the exFAT
# and FAT tools make the removable file systems the publish tests mount, and fuse3 the
# folder that ignores case.
testPackages=(libgtest-dev libgmock-dev clang-format
              desktop-file-utils appstream dpkg-dev file
              pkg-config libfuse3-dev fuse3
              dash busybox zsh mksh posh yash ksh93u+m perl
              par2 clang libclang-rt-14-dev python3
              exfat-fuse exfatprogs dosfstools)
# The Windows tree: MinGW-w64 with posix threads, its zlib, Wine to run the programs and
# their tests, and GoogleTest's sources to cross-build it; icoutils makes the program icon,
# nsis the installer and zip the portable archive.
windowsPackages=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
                 wine wine64 googletest cmake librsvg2-bin icoutils nsis zip)

case "${1-}" in
  --tests) packages+=("${testPackages[@]}" "${windowsPackages[@]}") ;;
  --windows) packages=("${windowsPackages[@]}") ;;
  "") ;;
  *) echo "usage: deps.sh [--tests | --windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
