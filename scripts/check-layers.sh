#!/usr/bin/env bash
# Fails when an include runs against the layers: from a folder to one above it, or between
# folders side by side that must not see each other. The build enforces the same through
# each library's include folders; this names the file and line at once, and catches a path
# that spells out another folder. Headers are mapped to their folders by name, so a header
# name may be used by one folder only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Each folder and the folders it links directly, as the CMake files say; what a folder may
# include is what it links, directly or through those below.
layers='
platform:
util: platform
engine: platform
engine/hashing: engine
engine/copying: engine/hashing
engine/recovery: engine/hashing
engine/setfiles: engine/recovery util
engine/slicing: engine/setfiles engine/copying
engine/joining: engine/setfiles engine/copying
settings: util
tools: engine/slicing engine/joining
ui/support: engine/slicing engine/joining util
ui: engine/slicing engine/joining settings ui/support
winui: engine/slicing engine/joining settings ui/support
'
folders=$(sed -n 's/^\([^:]*\):.*/\1/p' <<<"$layers")
# Folders that are part of the layer above them: the platform's POSIX side.
parts='platform/posix'

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files --cached --others --exclude-standard -- "$@"; }
else
  list() { find "$@" -maxdepth 1 -type f | sed 's|^\./||' | sort; }
fi
# The folders' own files only, not those of a folder below them.
own() { local d; for d in $folders $parts; do list "$d" | awk -F/ -v d="$d" \
          '{ f = $0; sub("/[^/]*$", "", f); if (f == d) print }'; done; }
mapfile -t files < <(own | grep -E '\.(cpp|h)$')

{
  printf '%s\n' "$layers" | sed '/^$/d; s/^/L /'
  printf 'H %s\n' "${files[@]}" | grep '\.h$'
  grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" | sed 's/^/I /'
} | awk -v parts="$parts" '
function below(f, seen,   n, i, parts) {
  n = split(links[f], parts, " ")
  for (i = 1; i <= n; i++)
    if (!(parts[i] in seen)) { seen[parts[i]] = 1; below(parts[i], seen) }
}
function folderOf(path,   n, i, p) {
  sub("/[^/]*$", "", path)
  n = split(parts, p, " ")
  for (i = 1; i <= n; i++) if (path == p[i]) sub("/[^/]*$", "", path)
  return path
}
$1 == "L" { f = $2; sub(":$", "", f); $1 = $2 = ""; links[f] = $0; next }
$1 == "H" {
  name = $2; sub(".*/", "", name)
  if (name in home && home[name] != folderOf($2)) {
    printf "%s: the header name is also used in %s/\n", $2, home[name] > "/dev/stderr"; bad = 1
  }
  home[name] = folderOf($2); next
}
$1 == "I" {
  sub("^I ", ""); split($0, at, ":")
  from = folderOf(at[1])
  header = $0; sub("^[^\"]*\"", "", header); sub("\".*", "", header)
  name = header; sub(".*/", "", name)
  if (!(name in home)) next
  to = home[name]
  if (to == from) next
  if (!(from in allowed)) { delete seen; below(from, seen); for (g in seen) allowed[from, g] = 1; allowed[from] = 1 }
  if (!((from, to) in allowed)) {
    printf "%s:%s: includes \"%s\" from %s/, which %s/ does not link\n", at[1], at[2], header, to, from > "/dev/stderr"
    bad = 1
  }
}
END { exit bad }
' && exit 0
echo "Includes run against the layers (see the table in scripts/check-layers.sh)." >&2
exit 1
