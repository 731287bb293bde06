#!/usr/bin/env bash
# Builds the Debian package: a release build for the prefix /usr in build-deb/ (tests and
# benchmarks left out), then "cpack -G DEB" there. The dependencies come from the programs
# (dpkg-shlibdeps) and cmake/vt_package.cmake; the programs are stripped.
#   scripts/package.sh [OUTPUT_DIR]     (default: build-deb/)
# Prints the path of the .deb on its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_PACKAGE_BUILD_DIR:-$root/build-deb}
out=${1:-$build}
jobs=$(nproc 2>/dev/null || echo 2)
for tool in dpkg-shlibdeps dpkg-deb rsvg-convert; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF -DVT_WINDOWS_SHELLEXT=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls -t "$out"/velotune-pro_*.deb | head -1)
echo "$deb"
