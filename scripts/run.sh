#!/usr/bin/env bash
# Sets up, builds and starts velotool; every argument is passed on to it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" >&2
bash "$root/scripts/build.sh" >&2
exec "$root/build/velotool" "$@"
