#!/usr/bin/env bash
# Recovery figures (ONLY=recovery bench/run): parvex-slice --recovery 1 against split and then
# par2 create with the same block size; --recovery 4 and --checksums --recovery 1 against
# --recovery 1; --checksums against one `openssl dgst -sha256` pass on 1 GiB and on 2 GiB;
# peak heap and resident memory of --recovery 1 with 1 GiB slices.
#
#   REPS=3                 timed runs per figure, after one untimed run of each
#   CLI=path/parvex-slice  measure that build instead of building a Release tree
#
# Sources on /dev/shm (removed at the end); medians; the table goes to
# bench/results-recovery.md. Every figure is warm, as in bench/run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build-bench-recovery
REPS=${REPS:-3}
OUT_MD=$ROOT/bench/results-recovery.md
GIB=$((1024 * 1024 * 1024))
SLICE=$((100 * 1024 * 1024))
# Targets: ours / by hand, ours / openssl, four recovery blocks / one, with checksums / without.
T_RECOVERY=0.25
T_SUMS=1.30
T_FOUR=2.00
T_BOTH=1.30

# shellcheck source=bench/helpers.sh
. "$ROOT/bench/helpers.sh"

for t in par2 split openssl /usr/bin/time; do
    command -v "$t" >/dev/null || die "$t is missing (scripts/deps.sh installs par2; time: apt-get install time)"
done
if [ -z "${CLI:-}" ]; then
    say "building the Release tree in $BUILD"
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPARVEX_BUILD_UI=OFF >/dev/null
    cmake --build "$BUILD" -j2 --target parvex-slice >/dev/null
    CLI=$BUILD/tools/parvex-slice
fi

SHM=$(mktemp -d /dev/shm/parvex-recovery.XXXXXX)
trap 'rm -rf "$SHM"' EXIT
say "making 1 GiB and 2 GiB sources on /dev/shm"
head -c "$GIB" /dev/urandom >"$SHM/g1.bin"
cp "$SHM/g1.bin" "$SHM/g2.bin"
head -c "$GIB" /dev/urandom >>"$SHM/g2.bin"

seconds() { # runs the command, prints its wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || die "failed: $*"
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

ours() { # [BLOCKS [OPTION]]: --recovery 1 unless told
    local extra=()
    [ -z "${2:-}" ] || extra=("$2")
    rm -rf "$SHM/out" && sync &&
        seconds "$CLI" --yes --quiet --size "$SLICE" --recovery "${1:-1}" "${extra[@]}" "$SHM/g1.bin" "$SHM/out/p"
}
by_hand() {
    rm -rf "$SHM/ref" && mkdir "$SHM/ref" && sync
    seconds sh -c "cd '$SHM/ref' && split -b $SLICE -d -a 3 ../g1.bin s. &&
                   par2 create -q -q -s$SLICE -c1 -n1 s.par2 s.0*"
}
sums() { rm -rf "$SHM/sums" && sync && seconds "$CLI" --yes --quiet --size "$SLICE" --checksums "$SHM/$1" "$SHM/sums/p"; }
ssl() { sync && seconds openssl dgst -sha256 "$SHM/$1"; }

declare -A times=()
for round in $(seq 0 "$REPS"); do
    for key in ours by_hand "ours 4" "ours 1 --checksums" "sums g1.bin" "ssl g1.bin" "sums g2.bin" "ssl g2.bin"; do
        t=$($key)
        [ "$round" -eq 0 ] || times[$key]="${times[$key]:-} $t"
    done
done
# The set by hand and ours must both check with par2.
(cd "$SHM/out" && par2 verify -q -q p.par2) || die "par2 verify refused our set"

rm -rf "$SHM/out"
rss=$(/usr/bin/time -f %M "$CLI" --yes --quiet --size "$GIB" --recovery 1 "$SHM/g2.bin" "$SHM/out/p" 2>&1 >/dev/null | tail -n 1)
heap="not measured (heaptrack is missing)"
if command -v heaptrack >/dev/null; then
    rm -rf "$SHM/out"
    heaptrack -o "$SHM/heap" "$CLI" --yes --quiet --size "$GIB" --recovery 1 "$SHM/g2.bin" "$SHM/out/p" >/dev/null 2>&1
    heap=$(heaptrack_print "$SHM"/heap.* 2>/dev/null | awk -F': ' '/peak heap memory consumption/ { print $2 }')
fi

m() { printf '%s' "${times[$1]}" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
{
    echo "# Recovery figures"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg); medians of $REPS warm runs on /dev/shm."
    echo
    echo "| figure | ours (s) | reference (s) | ratio | target |"
    echo "|---|---|---|---|---|"
    echo "| --size 100M --recovery 1, 1 GiB / split + par2 create -s100M -c1 -n1 | $(m ours) | $(m by_hand) | $(ratio "$(m ours)" "$(m by_hand)") | <= $T_RECOVERY |"
    echo "| --size 100M --recovery 4, 1 GiB / --recovery 1 | $(m "ours 4") | $(m ours) | $(ratio "$(m "ours 4")" "$(m ours)") | <= $T_FOUR |"
    echo "| --size 100M --checksums --recovery 1, 1 GiB / --recovery 1 | $(m "ours 1 --checksums") | $(m ours) | $(ratio "$(m "ours 1 --checksums")" "$(m ours)") | <= $T_BOTH |"
    echo "| --size 100M --checksums, 1 GiB / openssl dgst -sha256 | $(m "sums g1.bin") | $(m "ssl g1.bin") | $(ratio "$(m "sums g1.bin")" "$(m "ssl g1.bin")") | <= $T_SUMS |"
    echo "| --size 100M --checksums, 2 GiB / openssl dgst -sha256 | $(m "sums g2.bin") | $(m "ssl g2.bin") | $(ratio "$(m "sums g2.bin")" "$(m "ssl g2.bin")") | <= $T_SUMS |"
    echo
    echo "--size 1G --recovery 1 on 2 GiB: peak resident $rss KiB; peak heap $heap."
} | tee "$OUT_MD"
