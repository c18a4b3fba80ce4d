#!/usr/bin/env bash
# The repair of a large loss in PAR2's largest set against par2 repair, run by hand (par2
# takes minutes for each step):
#
#   bash bench/solve_cases.sh BUILD WORK
#
# BUILD: a build tree with PARVEX_BUILD_BENCH (parvex-join and pump_gap_bench); WORK: an empty
# folder with room for a few copies of 8 MiB. The set: 8 MiB of random data cut into 4
# slices, `par2 create -s256 -c1200` (32,768 blocks of 256 bytes, 1,200 recovery blocks),
# then 1,100 blocks of p.002 zeroed. Prints the wall time, CPU time and peak heap (heaptrack)
# of `parvex-join --output OUT p.par2` (check, rebuild, join) and of `par2 repair p.par2`
# followed by cat, each output compared with the source, and the longest gap between pumps of
# the host during our join (pump_gap_bench).
set -euo pipefail

BUILD=$(cd "$1" && pwd)
WORK=$2
JOIN=$BUILD/tools/parvex-join
GAP=$BUILD/bench/pump_gap_bench
mkdir -p "$WORK"
cd "$WORK"

say() { echo "solve_cases: $*" >&2; }

if [ ! -e set/p.par2 ]; then
    say "making the set (par2 create takes several minutes)"
    rm -rf set make
    mkdir make
    head -c $((8 * 1024 * 1024)) /dev/urandom >make/src.bin
    (cd make && split -b 2097152 -d -a 3 --numeric-suffixes=1 src.bin p. &&
        par2 create -q -q -s256 -c1200 p.par2 p.00[1-4] >/dev/null)
    mv make set
    dd if=/dev/zero of=set/p.002 bs=256 count=1100 conv=notrunc status=none
fi

# Each run gets a copy of the damaged set: par2 repairs in place.
fresh() {
    rm -rf run out && mkdir run out && cp set/p.* run/
}

peak() { # heaptrack's summary line "peak heap memory consumption: X"
    heaptrack --analyze "$1" 2>/dev/null | sed -n 's/^peak heap memory consumption: //p'
}

timed() { # label, command...: wall and CPU seconds
    local label=$1 t0 t1
    shift
    t0=$(date +%s.%N)
    /usr/bin/time -f "%U %S" -o cpu.txt "$@" >/dev/null
    t1=$(date +%s.%N)
    echo "$label wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')s" \
        "cpu=$(awk '{ printf "%.2f", $1 + $2 }' cpu.txt)s"
}

fresh
timed "parvex-join" "$JOIN" --quiet --output out/big.bin run/p.par2
cmp -s set/src.bin out/big.bin || { say "parvex-join's output is not the source"; exit 1; }

fresh
timed "par2 repair + cat" sh -c 'cd run && par2 repair -q -q p.par2 && cat p.00[1-4] >../out/big.bin'
cmp -s set/src.bin out/big.bin || { say "par2's output is not the source"; exit 1; }

fresh
heaptrack -q -o heap-ours "$JOIN" --quiet --output out/big.bin run/p.par2 >/dev/null 2>&1
echo "parvex-join peak heap: $(peak heap-ours.zst 2>/dev/null || peak heap-ours.gz)"
fresh
(cd run && heaptrack -q -o ../heap-par2 par2 repair -q -q p.par2 >/dev/null 2>&1)
echo "par2 repair peak heap: $(peak heap-par2.zst 2>/dev/null || peak heap-par2.gz)"

fresh
echo "pump gaps: $("$GAP" run/p.par2 out/big.bin)"
rm -rf run out cpu.txt
