#!/usr/bin/env bash
# Two builds of parvex-join taking turns on the 512 MiB recovery sets of the join figures:
#
#   bench/join_turns.sh BASE-JOIN BRANCH-JOIN WHERE [REPS] [cold]
#
# WHERE holds plain/, sums/, par2/ and both/ as bench/join_cases.sh makes them under rec/
# (hard links of the slices alone, with p.sha256, with p.par2 and p.vol0+1.par2, with all),
# and out/. In every round each mode is joined by BASE, then BRANCH; "cold" drops the page
# cache (root) before each run. Prints the median of REPS runs (7 unless given) of each
# build and mode, the two ratios, and every run.
set -euo pipefail

base=$1 branch=$2 where=$3 reps=${4:-7} cold=${5:-}
declare -A times
for ((r = 1; r <= reps; r++)); do
    for mode in plain sums par2 both; do
        for build in base branch; do
            join=$base
            [ "$build" = branch ] && join=$branch
            rm -f "$where/out/big.bin"
            sync
            [ -z "$cold" ] || echo 3 >/proc/sys/vm/drop_caches
            start=$EPOCHREALTIME
            "$join" --quiet --output "$where/out/big.bin" "$where/$mode/p.001" >/dev/null
            end=$EPOCHREALTIME
            times[$build-$mode]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') "
        done
    done
done
rm -f "$where/out/big.bin"

median() { tr ' ' '\n' | grep . | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for build in base branch; do
    declare -A m=()
    for mode in plain sums par2 both; do
        m[$mode]=$(median <<<"${times[$build-$mode]}")
    done
    printf '%s: plain %s, sums %s, par2 %s, both %s; par2/plain %.2f, both/sums %.2f\n' \
        "$build" "${m[plain]}" "${m[sums]}" "${m[par2]}" "${m[both]}" \
        "$(awk -v a="${m[par2]}" -v b="${m[plain]}" 'BEGIN { print a / b }')" \
        "$(awk -v a="${m[both]}" -v b="${m[sums]}" 'BEGIN { print a / b }')"
done
for key in $(printf '%s\n' "${!times[@]}" | sort); do
    echo "  $key: ${times[$key]}"
done
