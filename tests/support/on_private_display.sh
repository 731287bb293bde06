#!/usr/bin/env bash
# Runs a command on a private Xvfb display: on_private_display.sh PROGRAM [ARGS...].
# The server picks a free display number itself (-displayfd) and says which once it accepts
# connections, so tests that ctest runs side by side, or other users' servers on the same
# machine, never take the same number (xvfb-run -a looks for a free one and may lose the race).
# Its exit status is the program's.
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-display.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

exec 3<>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
# Generous: a loaded machine may take a while to start the server.
for _ in $(seq 1200); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "on_private_display: Xvfb ended at start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
number=$(head -n1 "$work/display")
if [ -z "$number" ]; then
  echo "on_private_display: Xvfb gave no display number within a minute" >&2
  exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
"$@"
status=$?
exit "$status"
