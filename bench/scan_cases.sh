#!/usr/bin/env bash
# What forged recovery volumes cost the reader: a small real set (parvex-slice --recovery 1)
# beside one forged volume of each shape bench/par2_shapes.py writes, then
# `parvex-join --verify-only`: wall time and peak resident memory (/usr/bin/time -v), and
# peak heap (heaptrack, when installed). Targets: at most 64 MiB of heap beyond the set's
# own tables, at most 2 s per 50 MiB. The shape "junk-index" puts the junk in front of the
# index itself, with no volume beside it: the set's packets behind the junk must still be
# found ("checked": the slices were checked against them).
#
#   JOIN=path/parvex-join   the build to measure (default: build/tools/parvex-join)
#   SLICE=path/parvex-slice (default: beside JOIN)
#   MIB=50                  the forged volume's size
#   SHAPES="sets junk ..."  the shapes to measure (default: all)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOIN=${JOIN:-$ROOT/build/tools/parvex-join}
SLICE=${SLICE:-$(dirname "$JOIN")/parvex-slice}
MIB=${MIB:-50}
SHAPES=${SHAPES:-sets junk chained copies files damaged junk-index}

DIR=$(mktemp -d /dev/shm/parvex-scan.XXXXXX)
trap 'rm -rf "$DIR"' EXIT
head -c 3000000 /dev/urandom >"$DIR/src.bin"
"$SLICE" --count 3 --recovery 1 "$DIR/src.bin" "$DIR/p" >/dev/null

printf '| shape | forged file | exit | checked | wall s | max RSS MB | peak heap |\n|---|---|---|---|---|---|---|\n'
for shape in $SHAPES; do
    forged=$DIR/p.vol1+1.par2
    if [ "$shape" = junk-index ]; then
        mkdir -p "$DIR/keep"
        mv "$DIR"/p.par2 "$DIR"/p.vol*.par2 "$DIR/keep/"
        forged=$DIR/p.par2
        python3 "$ROOT/bench/par2_shapes.py" junk $((MIB * 1048576)) "$forged" "$DIR/keep/p.par2"
    else
        python3 "$ROOT/bench/par2_shapes.py" "$shape" $((MIB * 1048576)) "$forged" "$DIR/p.par2"
    fi
    size=$(stat -c %s "$forged")
    set +e
    /usr/bin/time -v "$JOIN" --verify-only --quiet "$DIR/p.001" >"$DIR/out.txt" 2>"$DIR/time.txt"
    code=$?
    set -e
    checked=no
    grep -q 'Verification completed: every slice is OK' "$DIR/out.txt" && checked=yes
    wall=$(awk -F': ' '/Elapsed/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$DIR/time.txt")
    rss=$(awk -F': ' '/Maximum resident/ {printf "%.1f", $2 / 1024}' "$DIR/time.txt")
    heap=-
    if command -v heaptrack >/dev/null; then
        (cd "$DIR" && heaptrack -o "$DIR/heap" "$JOIN" --verify-only --quiet "$DIR/p.001" >/dev/null 2>&1 || true)
        heap=$(heaptrack_print "$DIR"/heap.* 2>/dev/null | awk '/^peak heap memory consumption:/ {print $5}')
        rm -f "$DIR"/heap.*
    fi
    printf '| %s | %s MiB | %s | %s | %s | %s | %s |\n' "$shape" "$((size / 1048576))" "$code" "$checked" "$wall" "$rss" "$heap"
    rm -f "$forged"
    if [ "$shape" = junk-index ]; then
        mv "$DIR"/keep/* "$DIR/"
    fi
done
