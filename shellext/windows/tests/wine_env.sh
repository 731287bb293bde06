# Sourced by the Wine test scripts: a quiet, headless Wine on the test prefix.
# WINEPREFIX, VT_WINE32, VT_WINE64 and VT_WINESERVER come from ctest.
set -euo pipefail

: "${WINEPREFIX:?}" "${VT_WINE32:?}" "${VT_WINE64:?}" "${VT_WINESERVER:?}"
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, and no menu entries written into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Wine programs never see the test's standard input, and a Wine process that might start
# the server must not hold ctest's output pipe open, hence the redirections.
wine32() { "$VT_WINE32" "$@" </dev/null; }
wine64() { "$VT_WINE64" "$@" </dev/null; }

# The drive C folder of the prefix, for copying files in.
drive_c="$WINEPREFIX/drive_c"

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
failures=0
