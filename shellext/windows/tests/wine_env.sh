# Sourced by the Wine test scripts: a quiet, headless Wine on the test prefix.
# WINEPREFIX, VT_WINE32, VT_WINE64 and VT_WINESERVER come from ctest.
set -euo pipefail

: "${WINEPREFIX:?}" "${VT_WINE32:?}" "${VT_WINE64:?}" "${VT_WINESERVER:?}"
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, and no menu entries written into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Wine programs never see the test's standard input. Without a preloader (Debian's Wine has
# none) a start now and then finds the address of the shared user data taken by the layout
# the kernel chose for it, and exits 1 before the program runs; only such a start is tried
# again, so nothing a program did is ever repeated. The virtual memory channel's errors are
# let through to tell that start apart (and kept when a command fails); a program's own output
# is passed on once.
wine_start() {
  local out err status attempt
  # In the prefix, so that a test killed mid-command leaves nothing once the prefix goes.
  out=$(mktemp -p "$WINEPREFIX" vt-out.XXXXXX) err=$(mktemp -p "$WINEPREFIX" vt-err.XXXXXX)
  for attempt in 1 2 3 4 5; do
    status=0
    WINEDEBUG="$WINEDEBUG,err+virtual" "$@" </dev/null >"$out" 2>"$err" || status=$?
    [ $status -ne 0 ] && grep -q 'failed to map the shared user data' "$err" || break
  done
  cat "$out"
  if [ $status -eq 0 ]; then grep -v '^err:virtual:' "$err" >&2 || true; else cat "$err" >&2; fi
  rm -f "$out" "$err"
  return $status
}
wine32() { wine_start "$VT_WINE32" "$@"; }
wine64() { wine_start "$VT_WINE64" "$@"; }

# The drive C folder of the prefix, for copying files in.
drive_c="$WINEPREFIX/drive_c"

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
failures=0
