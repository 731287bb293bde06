#!/usr/bin/env bash
# Configures and builds into build/ at the repository root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# VT_BUILD_JOBS limits the compile jobs when several builds share the machine.
jobs=${VT_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f "$root/build/build.ninja" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja "$@" >/dev/null
fi
cmake --build "$root/build" -j "$jobs"
