#!/usr/bin/env bash
# Builds the PAR2 packet reader's fuzz target with clang's libFuzzer in its own small tree
# and runs it for a bounded time. Usage: fuzz.sh [SECONDS] (30 by default). The seeds are
# small recovery sets that par2 makes, so the fuzzer starts from valid packets, and the
# shapes of forged volumes (bench/par2_shapes.py) in front of one of them. fuzz.sh --build
# only builds the target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
dir="$root/build-fuzz"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPARVEX_FUZZ=ON -DPARVEX_BUILD_UI=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target par2_reader_fuzz
[ "$seconds" = --build ] && exit 0

seeds="$dir/seeds"
corpus="$dir/corpus"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
(
  cd "$seeds"
  printf 'first slice of a small set' >part.001
  printf 'second' >part.002
  par2 create -t1 -q -q -s16 -c2 -n2 part.par2 part.001 part.002 >/dev/null
  printf 'one' >one.001
  par2 create -t1 -q -q -s4 -c1 -n1 one.par2 one.001 >/dev/null
  rm -f part.001 part.002 one.001
  # The shapes of forged volumes, small, each in front of a real set's packets.
  for shape in sets junk chained copies files damaged; do
    python3 "$root/bench/par2_shapes.py" "$shape" 2048 "forged-$shape.par2" part.par2
  done
)
"$dir/tests/fuzz/par2_reader_fuzz" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=1024 \
  -print_final_stats=1 "$corpus" "$seeds"
