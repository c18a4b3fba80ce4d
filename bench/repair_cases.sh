# Repair figures for bench/run (sourced, not run): parvex-join rebuilding one lost slice
# from recovery files and joining, against par2 repair followed by cat. Uses bench/run's
# run_tool, median, TIMES, CPU and PEAK.

T_REPAIR=0.20 # rebuild one lost slice and join / par2 repair, then cat
REPAIR_OUT_MD=$ROOT/bench/repair-results.md
REPAIR_SIZE=$((1024 * 1024 * 1024)) # 1 GiB in 100 MiB slices: p.001 to p.011
REPAIR_ROWS=()

repair_need_tools() {
    need_package par2 par2 repair
}

# WHERE/rset: the first GiB of the source cut by parvex-slice, recovery files made by par2
# (one block per slice, one recovery block, one volume), and p.003 gone.
repair_make_set() {
    local where=$1 src=$2
    rm -rf "$where/rset"
    mkdir -p "$where/rset"
    head -c "$REPAIR_SIZE" "$src" >"$where/rsrc.bin"
    "$CLI" --quiet --size "$SLICE" "$where/rsrc.bin" "$where/rset/p" >/dev/null ||
        die "parvex-slice failed"
    (cd "$where/rset" && par2 create -q -q -s"$SLICE" -c1 -n1 p.par2 p.[0-9]* >/dev/null) ||
        die "par2 create failed"
    rm "$where/rset/p.003"
    sync
}

# par2 repair writes the lost slice into the set it is given: each run gets a set of its
# own, hard links made before the clock starts.
repair_copy() {
    local where=$1
    rm -rf "$where/rcopy"
    mkdir -p "$where/rcopy"
    ln "$where"/rset/p.* "$where/rcopy/"
}

repair_round() {
    local key=$1 where=$2
    run_tool "$key" rebuild-join "$where/out" drop "$JOIN" --quiet --output "$where/out/big.bin" \
        "$where/rset/p.par2"
    repair_copy "$where"
    run_tool "$key" par2-cat "$where/out" drop sh -c \
        'cd "$1" && par2 repair -q -q p.par2 >/dev/null && cat p.[0-9]* >"$2"' sh \
        "$where/rcopy" "$where/out/big.bin"
}

# Before any run is timed, both must give the source back.
repair_check_outputs() {
    local where=$1
    rm -rf "$where/out" && mkdir -p "$where/out"
    "$JOIN" --quiet --output "$where/out/big.bin" "$where/rset/p.par2" >/dev/null ||
        die "parvex-join failed to rebuild $where/rset"
    cmp -s "$where/rsrc.bin" "$where/out/big.bin" || die "parvex-join's rebuild is not the source"
    [ ! -e "$where/rset/p.003" ] || die "parvex-join wrote into the set without --repair"
    repair_copy "$where"
    (cd "$where/rcopy" && par2 repair -q -q p.par2 >/dev/null) || die "par2 repair failed"
    cmp -s "$where/rsrc.bin" <(cat "$where"/rcopy/p.[0-9]*) || die "par2's repair is not the source"
    rm -rf "$where/out" "$where/rcopy"
}

repair_case() {
    local cs=$1 where=$2 src=$3 r
    say "$cs: making the set and its recovery files, checking both repairs, warm-up run"
    repair_make_set "$where" "$src"
    repair_check_outputs "$where"
    repair_round warmup "$where"
    for ((r = 1; r <= REPS; r++)); do
        say "$cs: round $r of $REPS"
        repair_round "$cs" "$where"
    done
    rm -rf "$where/rset" "$where/rcopy" "$where/rsrc.bin"
}

repair_rows() {
    local w place a b ratio met
    for w in shm disk; do
        place=/dev/shm
        [ "$w" = disk ] && place=disk
        a=$(median <<<"${TIMES[repair-$w rebuild-join]}")
        b=$(median <<<"${TIMES[repair-$w par2-cat]}")
        ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
        met=$(awk -v r="$ratio" -v t="$T_REPAIR" 'BEGIN { print (r <= t) ? "met" : "missed" }')
        [ "$met" = met ] || ALL_MET=no
        REPAIR_ROWS+=("| $place: rebuild one slice and join / par2 repair, cat | $(printf %.3f "$a") |\
 $(printf %.3f "$b") | $ratio | ≤ $T_REPAIR | $met | $(median <<<"${CPU[repair-$w rebuild-join]}") |\
 $(median <<<"${CPU[repair-$w par2-cat]}") | $(awk -v k="${PEAK[repair-$w rebuild-join]}" \
            'BEGIN { printf "%.1f MiB", k / 1024 }') |")
    done
}

write_repair_results() {
    {
        echo "# parvex-join rebuilding a lost slice against par2 repair"
        echo
        echo "Taken by \`bench/run\` (ONLY=repair) on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores," \
            "kernel $(uname -r), $(par2 -V 2>&1 | head -n 1)."
        echo "Built from commit $BUILT_FROM."
        echo "Load average before / after: $LOAD_BEFORE / $(cut -d ' ' -f 1-3 /proc/loadavg)."
        [ -z "${NICE:-}" ] || echo "Timed runs at nice $NICE."
        echo
        echo "Median wall time of $REPS runs after one warm-up run, caches warm. The set: 1 GiB"
        echo "cut by parvex-slice into 100 MiB slices (p.001 to p.011), recovery files made by"
        echo "\`par2 create -s104857600 -c1 -n1\` (one block per slice, one recovery block), then"
        echo "p.003 deleted. Ours: \`parvex-join --output OUT p.par2\` (checks every slice against"
        echo "the recovery files, rebuilds p.003 into a temporary file, joins; the set is left as"
        echo "it was). Against: \`par2 repair p.par2\` on a hard-linked copy of the set, then cat"
        echo "of the slices. Before any run was timed both outputs were compared with the source."
        echo "CPU: median user + system seconds; peak: the largest resident size of our runs."
        echo
        echo "| figure | measured (s) | against (s) | ratio | target | | CPU measured (s) | CPU against (s) | peak resident |"
        echo "|---|---:|---:|---:|---|---|---:|---:|---:|"
        printf '%s\n' "${REPAIR_ROWS[@]}"
        echo
        timed_runs repair-
    } >"$REPAIR_OUT_MD"
}
