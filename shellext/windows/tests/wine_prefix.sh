#!/usr/bin/env bash
# Test fixture: "setup" creates a fresh Wine prefix and keeps its server running, so that
# each later Wine command starts in a fraction of a second; "cleanup" stops the server
# and removes the prefix.
source "$(dirname "$0")/wine_env.sh"

approved='HKLM\Software\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved'
log="$WINEPREFIX.log"

# The COM tests make folders immutable; a run that was killed may have left one so.
release_locked() { chattr -i "$WINEPREFIX"/drive_c/vt\ locked\ temp* 2>/dev/null || true; }

case "${1:-}" in
  setup)
    [ -d "$WINEPREFIX" ] && "$VT_WINESERVER" -k >/dev/null 2>&1 || true
    release_locked
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # The server and the prefix's own processes live on: they must not inherit ctest's
    # pipes. The server is made persistent before anything else starts one.
    if ! "$VT_WINESERVER" -p </dev/null >"$log" 2>&1 ||
       ! wine64 wineboot --init >>"$log" 2>&1; then
      cat "$log"
      exit 1
    fi
    # Windows has the approved-extensions key in both registry views; a new Wine prefix
    # has it in neither.
    wine64 reg add "$approved" /f /reg:64 >>"$log" 2>&1
    wine64 reg add "$approved" /f /reg:32 >>"$log" 2>&1
    echo "Wine prefix ready: $WINEPREFIX"
    ;;
  cleanup)
    "$VT_WINESERVER" -k >/dev/null 2>&1 || true
    "$VT_WINESERVER" -w >/dev/null 2>&1 || true
    release_locked
    rm -rf "$WINEPREFIX" "$log"
    ;;
  *)
    echo "usage: wine_prefix.sh setup|cleanup" >&2
    exit 2
    ;;
esac
