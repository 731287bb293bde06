#!/usr/bin/env bash
# The window's X11 class is the StartupWMClass of the desktop entry, so that a dock or task
# bar matches the running window to the entry's launcher and icon. Runs on a display of its
# own: on_private_display.sh bash window_class_test.sh VELOTOOL DESKTOP_ENTRY
set -uo pipefail
velotool=$(realpath "$1")
entry=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-window-class.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [ -z "$wanted" ]; then
  echo "FAIL: $entry has no StartupWMClass" >&2
  exit 1
fi
# Its own preferences and folders: nothing of the user's is read or written.
(cd "$work" && HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
  SDL_AUDIODRIVER=dummy exec "$velotool") >"$work/velotool.log" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
if [ -z "$window" ]; then
  echo "FAIL: no window of velotool appeared" >&2
  cat "$work/velotool.log" >&2
  exit 1
fi
# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
if [ "$class" != "$wanted" ]; then
  echo "FAIL: the window's class is '$class', the entry's StartupWMClass '$wanted'" >&2
  exit 1
fi
echo "window class: '$class' as the desktop entry says"
