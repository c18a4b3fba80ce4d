# Join figures for bench/run (sourced, not run): parvex-join against cat, against one
# openssl dgst -sha256 pass over the joined file, and against what a user does by hand
# (cat in number order, then sha256sum -c). Uses bench/run's run_tool, median and TIMES.

T_JOIN_CAT=1.00   # join without a checksum file / cat of the slices
T_JOIN_DGST=1.30  # join with verification / openssl dgst -sha256 of the joined file
T_JOIN_HAND=0.30  # join with verification / cat, then sha256sum -c
T_JOIN_PAR2=1.15  # an intact set's join with recovery files / the same join without them
REC_SIZE=$((512 * 1024 * 1024)) # the recovery figures: 512 MiB ...
REC_SLICES=8                    # ... in 8 slices, with NAME.par2 and one volume
JOIN_OUT_MD=$ROOT/bench/join-results.md
JOIN_ROWS=()

join_need_tools() {
    need_package openssl openssl join
    local t
    for t in openssl sha256sum cat ln; do
        command -v "$t" >/dev/null || die "$t is missing"
    done
}

# The set of job 1 (2 GiB in 100 MiB slices, p.001 to p.021) in WHERE/set with p.sha256 in
# the slicer's format, the same slices without it (hard links) in WHERE/plain, and a joined
# copy in WHERE/joined.bin for the openssl pass.
join_make_set() {
    local where=$1 src=$2 have
    have=$(free_kib "$where")
    [ "$have" -ge $(((4 * BIG) / 1024 + 512 * 1024)) ] ||
        die "$where has $((have / 1024)) MiB free; the join figures need $((4 * BIG / 1048576 + 512)) MiB"
    rm -rf "$where/set" "$where/plain"
    mkdir -p "$where/set" "$where/plain"
    "$CLI" --quiet --size "$SLICE" "$src" "$where/set/p" >/dev/null || die "parvex-slice failed"
    (
        cd "$where/set"
        sha256sum p.[0-9]*
        sha256sum <"$src" | sed 's/ -$/ big.bin/'
    ) >"$where/set/p.sha256"
    ln "$where"/set/p.[0-9]* "$where/set/p.bat" "$where/plain/"
    cat "$where"/set/p.[0-9]* >"$where/joined.bin"
    cmp -s "$src" "$where/joined.bin" || die "the slices in $where/set are not the source"
    sync
}

# One run of each tool, in turn; the joined files go to WHERE/out and WHERE/hand.
join_round() {
    local key=$1 where=$2
    run_tool "$key" join-plain "$where/out" drop "$JOIN" --quiet --output "$where/out/big.bin" \
        "$where/plain/p.001"
    run_tool "$key" cat "$where/out" drop sh -c 'cat "$1"/p.[0-9]* >"$2"' sh "$where/plain" \
        "$where/out/big.bin"
    # The join flushes its file before naming it; cat then sync of the file does the same.
    run_tool "$key" cat-sync "$where/out" drop sh -c 'cat "$1"/p.[0-9]* >"$2" && sync "$2"' sh \
        "$where/plain" "$where/out/big.bin"
    run_tool "$key" join-checked "$where/out" drop "$JOIN" --quiet --output "$where/out/big.bin" \
        "$where/set/p.001"
    run_tool "$key" dgst "$where/out" drop openssl dgst -sha256 "$where/joined.bin"
    run_tool "$key" by-hand "$where/hand" drop sh -c \
        'cd "$2" && ln "$1"/p.[0-9]* "$1"/p.sha256 . && cat p.[0-9]* >big.bin && sha256sum -c --quiet p.sha256' \
        sh "$where/set" "$where/hand"
}

# Before any run is timed, both joins must give the source back.
join_check_outputs() {
    local where=$1 src=$2 mode
    for mode in plain set; do
        rm -rf "$where/out" && mkdir -p "$where/out"
        "$JOIN" --quiet --output "$where/out/big.bin" "$where/$mode/p.001" >/dev/null ||
            die "parvex-join failed on $where/$mode"
        cmp -s "$src" "$where/out/big.bin" || die "parvex-join of $where/$mode is not the source"
    done
    rm -rf "$where/out"
}

# The first 512 MiB of the source cut by parvex-slice into 8 slices with p.sha256, p.par2 and
# p.vol0+1.par2 in WHERE/rec/all, and hard links of the slices alone (plain), with p.sha256
# (sums), with the recovery files (par2) and with both (both).
join_make_recovery_sets() {
    local where=$1 src=$2 m
    rm -rf "$where/rec"
    mkdir -p "$where/rec/all" "$where/rec/plain" "$where/rec/sums" "$where/rec/par2" "$where/rec/both"
    head -c "$REC_SIZE" "$src" >"$where/rec/src.bin"
    "$CLI" --quiet --checksums --recovery 1 --count "$REC_SLICES" "$where/rec/src.bin" \
        "$where/rec/all/p" >/dev/null || die "parvex-slice --recovery failed"
    ln "$where"/rec/all/p.[0-9]* "$where/rec/plain/"
    ln "$where"/rec/all/p.[0-9]* "$where/rec/all/p.sha256" "$where/rec/sums/"
    ln "$where"/rec/all/p.[0-9]* "$where"/rec/all/p*.par2 "$where/rec/par2/"
    ln "$where"/rec/all/p.[0-9]* "$where/rec/all/p.sha256" "$where"/rec/all/p*.par2 "$where/rec/both/"
    for m in plain sums par2 both; do
        rm -rf "$where/rec/out" && mkdir -p "$where/rec/out"
        "$JOIN" --quiet --output "$where/rec/out/big.bin" "$where/rec/$m/p.001" >/dev/null ||
            die "parvex-join failed on $where/rec/$m"
        cmp -s "$where/rec/src.bin" "$where/rec/out/big.bin" ||
            die "parvex-join of $where/rec/$m is not the source"
    done
    rm -rf "$where/rec/out"
    sync
}

join_recovery_round() {
    local key=$1 where=$2 m
    for m in plain sums par2 both; do
        run_tool "$key" "rec-$m" "$where/rec/out" drop "$JOIN" --quiet --output \
            "$where/rec/out/big.bin" "$where/rec/$m/p.001"
    done
}

# Page caches can be dropped as root: the disk's recovery rounds are then taken cold too.
join_can_drop_caches() {
    [ -w /proc/sys/vm/drop_caches ]
}

join_case() {
    local cs=$1 where=$2 src=$3 r
    say "$cs: making the set, checking the joins, warm-up run"
    join_make_set "$where" "$src"
    join_check_outputs "$where" "$src"
    join_round warmup "$where"
    for ((r = 1; r <= REPS; r++)); do
        say "$cs: round $r of $REPS"
        join_round "$cs" "$where"
    done
    rm -rf "$where/set" "$where/plain" "$where/joined.bin"
    say "$cs: 512 MiB in 8 slices with and without recovery files, checking the joins, warm-up run"
    join_make_recovery_sets "$where" "$src"
    join_recovery_round warmup "$where"
    for ((r = 1; r <= REPS; r++)); do
        say "$cs: recovery round $r of $REPS"
        join_recovery_round "$cs" "$where"
    done
    if [ "$cs" = join-disk ] && join_can_drop_caches; then
        for ((r = 1; r <= REPS; r++)); do
            say "$cs: cold recovery round $r of $REPS"
            COLD=1 join_recovery_round "$cs-cold" "$where"
        done
    fi
    rm -rf "$where/rec"
}

join_row() { # label numerator-key denominator-key target
    local a b ratio met ca cb
    a=$(median <<<"${TIMES[$2]}")
    b=$(median <<<"${TIMES[$3]}")
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
    met=$(awk -v r="$ratio" -v t="$4" 'BEGIN { print (r <= t) ? "met" : "missed" }')
    [ "$met" = met ] || ALL_MET=no
    ca=$(median <<<"${CPU[$2]}")
    cb=$(median <<<"${CPU[$3]}")
    JOIN_ROWS+=("| $1 | $(printf %.3f "$a") | $(printf %.3f "$b") | $ratio | ≤ $4 | $met |\
 $(printf %.2f "$ca") | $(printf %.2f "$cb") |")
}

join_rows() {
    local w
    for w in shm disk; do
        local place=/dev/shm
        [ "$w" = disk ] && place=disk
        join_row "$place: join, no checksum file / cat" "join-$w join-plain" "join-$w cat" $T_JOIN_CAT
        join_row "$place: join, no checksum file / cat, sync" "join-$w join-plain" \
            "join-$w cat-sync" $T_JOIN_CAT
        join_row "$place: join and verify / openssl dgst" "join-$w join-checked" "join-$w dgst" $T_JOIN_DGST
        join_row "$place: join and verify / cat, sha256sum -c" "join-$w join-checked" \
            "join-$w by-hand" $T_JOIN_HAND
        join_row "$place, 512 MiB: join with .par2 / join of the slices alone" "join-$w rec-par2" \
            "join-$w rec-plain" $T_JOIN_PAR2
        join_row "$place, 512 MiB: join with .par2 and .sha256 / join with .sha256" \
            "join-$w rec-both" "join-$w rec-sums" $T_JOIN_PAR2
    done
    [ -n "${TIMES[join-disk-cold rec-plain]:-}" ] || return 0
    join_row "disk, 512 MiB, cold cache: join with .par2 / join of the slices alone" \
        "join-disk-cold rec-par2" "join-disk-cold rec-plain" $T_JOIN_PAR2
    join_row "disk, 512 MiB, cold cache: join with .par2 and .sha256 / join with .sha256" \
        "join-disk-cold rec-both" "join-disk-cold rec-sums" $T_JOIN_PAR2
}

write_join_results() {
    {
        echo "# parvex-join against cat, openssl and sha256sum"
        echo
        echo "Taken by \`bench/run\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores," \
            "kernel $(uname -r), $(cat --version | head -n 1), $(openssl version)."
        echo "Built from commit $BUILT_FROM."
        echo "Load average before / after: $LOAD_BEFORE / $(cut -d ' ' -f 1-3 /proc/loadavg)."
        echo
        echo "Median wall time of $REPS runs after one warm-up run, caches warm as for the"
        echo "slicing figures. The set: the 2 GiB source of job 1 cut by parvex-slice into 100 MiB"
        echo "slices, with p.sha256 in the slicer's format (slices, then the whole file). \"no"
        echo "checksum file\" joins the same slices without p.sha256 (only presence is checked);"
        echo "\"join and verify\" checks every slice and the whole. openssl dgst reads the joined"
        echo "file once; by hand is cat of the slices in number order, then sha256sum -c of"
        echo "p.sha256 (every slice and the joined file). Before any run was timed, both joins"
        echo "were compared with the source. The CPU columns are the medians of user + system"
        echo "seconds of the same runs: on two busy cores the wall time follows them."
        echo "The 512 MiB rows: the first 512 MiB of the source cut into 8 slices by"
        echo "\`parvex-slice --checksums --recovery 1 --count 8\` (p.par2 and one volume), joined"
        echo "intact from hard links of the slices alone (rec-plain), with p.sha256 (rec-sums),"
        echo "with the recovery files (rec-par2) and with both (rec-both). The cold-cache rows"
        echo "(run as root) take the same joins on the disk with the page cache dropped"
        echo "(\`sync; echo 3 >/proc/sys/vm/drop_caches\`) before each run, untimed."
        echo
        echo "| figure | measured (s) | against (s) | ratio | target | | CPU measured (s) | CPU against (s) |"
        echo "|---|---:|---:|---:|---|---|---:|---:|"
        printf '%s\n' "${JOIN_ROWS[@]}"
        echo
        timed_runs join-
    } >"$JOIN_OUT_MD"
}
