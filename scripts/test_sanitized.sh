#!/usr/bin/env bash
# Builds into build-sanitize/ with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer and runs every test there. Any report fails its test. The fuzz
# smoke test, sanitized already, runs in the plain build only. Expects scripts/setup.sh to
# have run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
jobs=${VT_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DVT_SANITIZE=ON -DVT_BUILD_BENCH=OFF -DVT_WINDOWS_SHELLEXT=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs"
# Inherited by the programs that the tests start (velotool, vltext).
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E '^fuzz_smoke$'
