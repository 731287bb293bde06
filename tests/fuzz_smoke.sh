#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a short, fixed time.
set -euo pipefail
root=$1
seconds=${2:-10}
out="$root/build/fuzz"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVT_FUZZ=ON \
  -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF -DVT_WINDOWS_SHELLEXT=OFF >/dev/null
targets=$(sed -n 's/^vt_add_fuzzer(\([a-z_0-9]*\) .*/\1/p' "$root"/fuzz/CMakeLists.txt)
cmake --build "$out" -j "$(nproc)" --target $targets >/dev/null
for t in $targets; do
  mkdir -p "$out/corpus/$t"
  echo "fuzzing $t for ${seconds}s"
  "$out/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$out/corpus/$t" 2>"$out/$t.log" ||
    { tail -40 "$out/$t.log"; exit 1; }
done
