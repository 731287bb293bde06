#!/usr/bin/env bash
# A start of the program while its window is open hands its files to that window and ends;
# two starts at the same moment make one window between them. Runs on a display of its own:
# on_private_display.sh bash one_window_test.sh VELOTOOL
set -uo pipefail
velotool=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-one-window.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; cat "$log" >&2; done
  exit 1
}

# Its own preferences, runtime folder and no session bus: the window must manage without one.
mkdir -m 700 "$work/run"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
export SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled:
sox -q -n -r 22050 -c 1 "$work/a.wav" synth 0.5 sine 440 || fail "sox made no fixture"
cp "$work/a.wav" "$work/b.wav"

start() {  # start NAME ARGS...: a start in the background, its pid in $started
  local name=$1
  shift
  (cd "$work" && exec "$velotool" "$@") >"$work/$name.log" 2>&1 &
  started=$!
  pids+=("$started")
}
windows() { xdotool search --onlyvisible --class '^velotool$' 2>/dev/null | wc -l; }

# 1. A window is open; a second start hands a file to it.
start first
first=$started
timeout 60 xdotool search --sync --onlyvisible --pid "$first" >/dev/null 2>&1 || fail "the first window did not appear"
(cd "$work" && timeout 60 "$velotool" a.wav) >"$work/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status, not 0"
kill -0 "$first" 2>/dev/null || fail "the first window has ended"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows are open, not one"
kill "$first"
wait "$first" 2>/dev/null

# 2. No window is open and two start at once: one becomes the window, the other hands over.
start left a.wav
left=$started
start right b.wav
right=$started
ended=""
for _ in $(seq 1200); do
  if ! kill -0 "$left" 2>/dev/null; then ended=$left; kept=$right; break; fi
  if ! kill -0 "$right" 2>/dev/null; then ended=$right; kept=$left; break; fi
  sleep 0.05
done
[ -n "$ended" ] || fail "neither start handed over to the other"
wait "$ended"
status=$?
[ "$status" -eq 0 ] || fail "the start that handed over ended with $status, not 0"
timeout 60 xdotool search --sync --onlyvisible --pid "$kept" >/dev/null 2>&1 || fail "the other start shows no window"
kill -0 "$kept" 2>/dev/null || fail "the window has ended"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows are open, not one"
echo "one window for every start"
