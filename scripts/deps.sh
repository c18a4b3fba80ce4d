#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those missing.
set -euo pipefail

# The shells run the join script in every POSIX shell Debian ships (mksh brings lksh too);
# perl brings shasum, the hash tool the script falls back on.
# librsvg2-bin draws the icon's bitmaps; desktop-file-utils, appstream and dpkg-dev check
# the desktop entry, the metainfo and the package, which cpack builds with file's help (a
# minimal Debian has none of them). gf-complete, libdeflate and zlib serve the recovery files;
# par2 checks them in the tests; clang and its runtime build the fuzz target; the exFAT and FAT
# tools make the removable file systems the publish tests mount.
packages=(build-essential cmake g++ libgtest-dev libgmock-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev clang-format
          librsvg2-bin desktop-file-utils appstream dpkg-dev file
          pkg-config libfuse3-dev fuse3
          dash busybox zsh mksh posh yash ksh93u+m perl
          libgf-complete-dev libdeflate-dev zlib1g-dev par2 clang libclang-rt-14-dev
          exfat-fuse exfatprogs dosfstools)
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
