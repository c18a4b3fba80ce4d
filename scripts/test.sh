#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ files and their includes against
# the layers, builds, and runs every test.
# Each stage prints its time. What each stage proves:
#  1. the full build with the windows: every test (window tests on the offscreen platform;
#     the install tree and the Debian package checked by scripts/check-install.sh; the join
#     script under a dozen shells, label engine_shells) in the build a user runs, in a
#     tree of its own (build-test) without the debug information;
#  2. the Qt-free tests (engine, utility, platform, settings, tools) under the address and
#     undefined-behaviour sanitizers: no bad read or write, leak or undefined operation;
#  3. the hashing ring's, the join's and the recovery files' tests under the thread
#     sanitizer: no buffer overwritten while a hasher still reads it;
#  4. the PAR2 packet reader under clang's libFuzzer for 30 seconds: no crash on bad packets;
#  and first the Windows programs and their tests cross-built into a tree of their own
#  (build-win-test, without the debug information) and run under Wine (the full build's ctest
#  then compares the Windows tools' files with its own).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

started=$SECONDS
stage() {
  echo "== $1 (at $((SECONDS - started)) s)"
}
run_ctest() {
  local dir="$1"
  shift
  (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout 300 -j "$jobs" "$@")
}

stage "packages and layout"
bash scripts/deps.sh --tests
bash scripts/check-format.sh
bash scripts/check-layers.sh

# The test trees are built without full debug information, which is nearly half of every
# compile at -O2 and changes no instruction; the sanitizer trees keep line tables for their
# reports. The full build has a tree of its own, so that run.sh's build keeps -g.
release_flags="-O2 -DNDEBUG"
lines_flags="-O2 -g1 -DNDEBUG"

stage "windows (cross build, tests under Wine)"
# Each test executable runs as a few shares of its cases, each share one process: a process
# under Wine takes longer to start than most cases take to run.
bash scripts/build-win.sh build-win-test "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$release_flags" \
  -DPARVEX_TEST_SHARDS=4
# Every Windows test runs; what Wine lacks (symbolic links, a second spelling of a name,
# names no Windows file can have) the cases skip with the reason.
run_ctest build-win-test
win_tree="-DPARVEX_WIN_TREE=$root/build-win-test"

export QT_QPA_PLATFORM=offscreen
stage "full build"
bash scripts/build.sh build-test "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$release_flags" "$win_tree"
run_ctest build-test

stage "address and undefined-behaviour sanitizers"
# At -O0: at -O1, GCC's object-size warnings (errors here) misread a test's shrinking resize.
# Each executable runs as a few shares of its cases, each share one process: a sanitized
# process's start and its exit checks take longer than most cases do.
bash scripts/build.sh build-asan -DPARVEX_BUILD_UI=OFF -DPARVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPARVEX_TEST_SHARDS=4 "$win_tree"
# The join script's runs under a dozen shells test the shells' reading of the script, not the
# C++ code, and ran above; under the sanitizers they would only take minutes.
run_ctest build-asan -LE shells

stage "thread sanitizer, and the fuzzing beside its tests"
# Only the tests that run the ring, in a target of their own (engine_ring_tests).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVEX_WERROR=ON -DPARVEX_BUILD_UI=OFF \
      -DPARVEX_TSAN=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$lines_flags" >/dev/null
cmake --build build-tsan -j "$jobs" --target engine_ring_tests
# The fuzzer is one process for its 30 seconds: it has a processor of its own while the
# ring's cases run on the others, and its report follows theirs.
bash scripts/fuzz.sh --build
bash scripts/fuzz.sh 30 >build-fuzz/fuzz.log 2>&1 &
fuzz=$!
trap 'kill "$fuzz" 2>/dev/null || true' EXIT
# One share of the cases per processor left, side by side: each runs its cases one by one.
ring_jobs=$((jobs > 1 ? jobs - 1 : 1))
ring_share() {
  GTEST_TOTAL_SHARDS="$ring_jobs" GTEST_SHARD_INDEX="$1" \
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/tests/engine/engine_ring_tests \
    --gtest_filter='StreamHasher*:*Join*:CopyPace*:RecoveryTest.*:*RecoveryRoundTrip*:*Par2OwnSet*:*Par2Repair*:-*JoinScript*' \
    --gtest_brief=1
}
shares=()
for ((share = 0; share < ring_jobs; share++)); do
  ring_share "$share" &
  shares+=($!)
done
failed=0
for pid in "${shares[@]}"; do
  wait "$pid" || failed=1
done
[ "$failed" -eq 0 ]

stage "fuzzing (ran beside the ring's cases)"
fuzzed=0
wait "$fuzz" || fuzzed=$?
trap - EXIT
cat build-fuzz/fuzz.log
[ "$fuzzed" -eq 0 ]
stage "done"
