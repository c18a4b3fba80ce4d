#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ files and their includes against the
# layers, builds, and runs every test: the full build with the windows (window tests on the
# offscreen platform, and the install tree and Debian package checked by
# scripts/check-install.sh), then the engine, utility,
# platform, settings and tool tests again under the address and undefined-behaviour
# sanitizers, the hashing and join tests under the thread sanitizer, and then the PAR2
# packet reader under clang's libFuzzer for 30 seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/deps.sh
bash scripts/check-format.sh
bash scripts/check-layers.sh

export QT_QPA_PLATFORM=offscreen
bash scripts/build.sh build
(cd build && ctest --output-on-failure --timeout 300 -j "$(nproc)")

bash scripts/build.sh build-asan -DPARVEX_BUILD_UI=OFF -DPARVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# The join script's runs under a dozen shells test the shells' reading of the script, not the
# C++ code, and ran above; under the sanitizers they would only take minutes.
(cd build-asan && ctest --output-on-failure --timeout 300 -j "$(nproc)" -E 'JoinScript')

# The hashing ring hands buffers between threads; the thread sanitizer sees a buffer
# overwritten while a hasher still reads it. Only the tests that run the ring: the hashing,
# the join and the recovery files' encoder and rebuild, not the join script's shells.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVEX_WERROR=ON -DPARVEX_BUILD_UI=OFF \
      -DPARVEX_TSAN=ON >/dev/null
cmake --build build-tsan -j "$(nproc)" --target engine_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/tests/engine/engine_tests \
  --gtest_filter='StreamHasher*:*Join*:CopyPace*:RecoveryTest.*:*RecoveryRoundTrip*:*Par2OwnSet*:*Par2Repair*:-*JoinScript*' \
  --gtest_brief=1

# The PAR2 packet reader under libFuzzer, for a bounded time.
bash scripts/fuzz.sh 30
