#!/usr/bin/env bash
# Starts velotool under a private Xvfb with a dozen generated files of mixed formats and
# writes PNGs of the main window, of each page of the Conversion Setup dialog, of the Tags
# tab with a file selected, and of the Settings dialog, the About box and its licences; then starts it
# twice more over a spoken text with speed values and shoots the speed tab while it plays a
# loop, in the desktop's light and dark palette, and once more with the practice tools shown.
#   scripts/screenshot.sh [--scale N] [OUTPUT_DIR]     (default OUTPUT_DIR: build/screenshots)
# Needs a build (scripts/build.sh), Xvfb, xdotool, ffmpeg (x11grab), sox, lame, oggenc, espeak-ng
# and Qt's GTK platform theme.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scale=1
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) out=$1; shift ;;
  esac
done
out=${out:-$root/build/screenshots}
program=$root/build/velotool
# The speed tab's dark shot needs the desktop's dark palette, which reaches Qt through this theme.
if [ ! -e "$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /nonexistent)/platformthemes/libqgtk3.so" ]; then
  echo "screenshot.sh: Qt's GTK platform theme is missing (scripts/setup.sh installs qt6-gtk-platformtheme)" >&2
  exit 1
fi
[ -x "$program" ] || bash "$root/scripts/build.sh"
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/vt-screenshot.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A dozen short files: tones of different lengths, rates and channel counts, with tags.
music=$work/Music
mkdir -p "$music/Live"
tone() {  # name seconds rate channels frequency
  sox -q -n -r "$3" -c "$4" -b 16 "$work/$1.wav" synth "$2" sine "$5" vol 0.4
}
tone a 3 44100 2 440; tone b 5 48000 2 523; tone c 2 22050 1 330; tone d 4 44100 1 392
lame --quiet -b 128 --tt "Morning Walk" --ta "The Tempo Trio" "$work/a.wav" "$music/01 Morning Walk.mp3"
lame --quiet -b 192 --tt "Night Drive" "$work/b.wav" "$music/02 Night Drive.mp3"
lame --quiet -b 96 "$work/c.wav" "$music/Live/03 Encore (live).mp3"
oggenc -Q -q 4 -t "Harbour Lights" -a "Mira Holm" -o "$music/04 Harbour Lights.ogg" "$work/d.wav"
oggenc -Q -q 5 -o "$music/05 Slow Rain.ogg" "$work/b.wav"
oggenc -Q -q 2 -o "$music/Live/06 Crowd.ogg" "$work/c.wav"
cp "$work/a.wav" "$music/07 Practice Loop.wav"
cp "$work/d.wav" "$music/08 Scale in G.wav"
cp "$work/c.wav" "$music/Live/09 Tuning.wav"
ffmpeg -loglevel error -i "$work/b.wav" -c:a aac -b:a 128k "$music/10 Lecture Part 1.m4a"
ffmpeg -loglevel error -i "$work/a.wav" -c:a aac -b:a 96k "$music/11 Lecture Part 2.m4a"
ffmpeg -loglevel error -i "$work/d.wav" -c:a aac -b:a 64k "$music/Live/12 Interview.m4a"

# A private display and a private configuration, so that nothing of the user's is read or written.
exec 3<> "$work/display"
screen=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1600 * s, 1000 * s }')
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_SCALE_FACTOR=$scale SDL_AUDIODRIVER=dummy
# The windows are found by their English titles, whatever the desktop's language.
export LANGUAGE=en

cd "$work"
"$program" "$music" >"$work/velotool.log" 2>&1 &
app_pid=$!

window_of() {  # title
  for _ in $(seq 150); do
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$app_pid" 2>/dev/null || { echo "screenshot.sh: velotool ended" >&2; cat "$work/velotool.log" >&2; return 1; }
    sleep 0.1
  done
  echo "screenshot.sh: no window \"$1\"" >&2
  return 1
}
shoot() {  # window-id file
  sleep 0.7  # let it paint
  ffmpeg -loglevel error -y -f x11grab -window_id "$1" -i "$DISPLAY" -frames:v 1 "$out/$2"
  echo "$out/$2"
}

main=$(window_of "Velotune Pro v1.5 by Brenvik")
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
shoot "$main" main-window.png

xdotool key ctrl+r
setup=$(window_of "Conversion Setup")
shoot "$setup" setup-output-options.png
xdotool key ctrl+Tab
shoot "$setup" setup-format.png
xdotool key ctrl+Tab
shoot "$setup" setup-extras.png
xdotool key Escape
sleep 0.3

# The Tags tab with the first file selected: from the list, Tab reaches the tab bar and Right
# turns to the second tab. Without a window manager nothing gets the keyboard by itself, so
# each window is given it before its keys are typed.
keys() {  # window-id key...
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.5  # a key sent before the program has taken the focus in goes nowhere
  for k in "$@"; do xdotool key "$k"; sleep 0.3; done
}
close_dialog() {  # window-id: Esc until it is gone (the first one can be lost while it takes the focus)
  for _ in $(seq 5); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    keys "$1" Escape
  done
}
keys "$main" Tab Right
shoot "$main" tags-tab.png

keys "$main" alt+e t
settings=$(window_of "Settings")
shoot "$settings" settings-dialog.png
close_dialog "$settings"

keys "$main" alt+h a
about=$(window_of "About Velotune Pro")
shoot "$about" about-box.png
keys "$about" alt+l
licences=$(window_of "Licences")
shoot "$licences" licences.png
close_dialog "$licences"
close_dialog "$about"
keys "$main" alt+x
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill "$app_pid" 2>/dev/null || true  # never two programs on one display
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The speed tab while a file plays (into SDL's dummy output), once in the desktop's light and
# once in its dark palette: speech, whose pauses and loud words make a waveform worth seeing,
# with speed values from the command line. The palette comes from the desktop as a GNOME user's
# would: Qt's GTK platform theme (qt6-gtk-platformtheme) reading GTK's own dark preference from
# a settings.ini in the private configuration. Both shots go through that theme, so they differ
# in nothing but the palette.
espeak-ng -s 150 -w "$work/speech.wav" "Welcome to the practice room. Play the phrase slowly at first, \
then a little faster each time. Listen to the rhythm. One, two, three, four. Now loop the hard \
part until it feels easy, and keep your hands relaxed."
sox -q "$work/speech.wav" -r 44100 -c 2 -b 16 "$music/Practice Tune.wav" norm -1
quit_program() {  # the program of the last shot, by its own Exit, else ended
  keys "$main" alt+x
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
speed_tab() {  # dark(0|1) file
  mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
  printf '[Settings]\ngtk-application-prefer-dark-theme=%s\n' "$1" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
  # A fresh data folder: the loop the other shot set is not remembered into this one.
  XDG_DATA_HOME=$work/data-$1 QT_QPA_PLATFORMTHEME=gtk3 "$program" -tempo=-20 -pitch=2.5 -frequency=8 "$music/Practice Tune.wav" \
    >"$work/velotool-$2.log" 2>&1 &
  app_pid=$!
  main=$(window_of "Velotune Pro v1.5 by Brenvik")
  # Tall enough for the whole speed tab, position slider and Play button included.
  xdotool windowsize --sync "$main" "$(awk -v s="$scale" 'BEGIN { print int(1000 * s) }')" \
    "$(awk -v s="$scale" 'BEGIN { print int(820 * s) }')" 2>/dev/null || true
  xdotool mousemove "$(( ${screen%x*} - 1 ))" "$(( ${screen#*x} - 1 ))"  # the pointer out of the picture
  sleep 1  # the overview is computed in the background
  # The list has the focus: Space plays, and [ and ] set a loop from about 0:03 to 0:06 as
  # heard; B turns the loop on, so the play head is back inside it when the picture is taken.
  keys "$main" space
  sleep 3
  keys "$main" bracketleft
  sleep 3
  keys "$main" bracketright
  sleep 1
  shoot "$main" "$2"
  quit_program
}
speed_tab 0 speed-tab-light.png
speed_tab 1 speed-tab-dark.png

# The speed tab with its practice tools shown: the tune's markers, named loops and trainer as
# a practice session left them in the store, the overview made taller and zoomed in around the
# pointer with Ctrl+wheel while the loop plays.
practice_tab() {  # dark(0|1) file
  mkdir -p "$XDG_CONFIG_HOME/gtk-3.0" "$XDG_CONFIG_HOME/Brenvik/Velotune Pro"
  printf '[Settings]\ngtk-application-prefer-dark-theme=%s\n' "$1" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
  printf '[practice]\noverviewHeight=120\ntoolsShown=true\n' \
    >"$XDG_CONFIG_HOME/Brenvik/Velotune Pro/VelotoolLayout.ini"
  local data=$work/practice-data-$1
  mkdir -p "$data/Brenvik/Velotune Pro"
  python3 - "$music/Practice Tune.wav" "$data/Brenvik/Velotune Pro/Loops.json" <<'PY'
import json, os, sys, urllib.parse
audio, store = sys.argv[1], sys.argv[2]
path = os.path.realpath(audio)
info = os.stat(path)
entry = {
    "path": urllib.parse.quote(os.fsencode(path), safe="/~"), "size": str(info.st_size),
    "modified": str(info.st_mtime_ns), "a": 3.0, "b": 6.0, "on": True,
    "markers": [{"at": 1.2, "name": "Intro"}, {"at": 4.4, "name": "Hard part"}, {"at": 8.0, "name": "Ending"}],
    "namedLoops": [{"name": "Phrase", "a": 3.0, "b": 6.0}, {"name": "Ending", "a": 7.5, "b": 10.5}],
    "trainer": {"on": True, "start": -30, "step": 5, "target": 0, "every": 2, "repeat": False},
}
json.dump({"loops": [entry]}, open(store, "w"), indent=1)
PY
  XDG_DATA_HOME=$data QT_QPA_PLATFORMTHEME=gtk3 "$program" "$music/Practice Tune.wav" >"$work/velotool-$2.log" 2>&1 &
  app_pid=$!
  main=$(window_of "Velotune Pro v1.5 by Brenvik")
  xdotool windowsize --sync "$main" "$(awk -v s="$scale" 'BEGIN { print int(1000 * s) }')" \
    "$(awk -v s="$scale" 'BEGIN { print int(980 * s) }')" 2>/dev/null || true
  sleep 1  # the overview is computed in the background
  keys "$main" Home space
  sleep 2
  # Ctrl+wheel over the overview (the speed tab's right part, below the sliders), then the
  # pointer out of the picture.
  local x y
  x=$(awk -v s="$scale" 'BEGIN { print int(880 * s) }')
  y=$(awk -v s="$scale" 'BEGIN { print int(360 * s) }')
  xdotool mousemove --window "$main" "$x" "$y" keydown ctrl click 4 click 4 click 4 click 4 click 4 keyup ctrl
  xdotool mousemove "$(( ${screen%x*} - 1 ))" "$(( ${screen#*x} - 1 ))"
  sleep 1
  shoot "$main" "$2"
  quit_program
}
practice_tab 0 speed-tab-practice-light.png
practice_tab 1 speed-tab-practice-dark.png
# The speed tab over a drum beat with the tempo detected ("112 BPM → ..."), after = from the
# list, and with the tempo's exact-value field opened by a click on its caption.
kick=$work/kick.wav
sox -q -n -r 44100 -c 2 -b 16 "$kick" synth 0.12 sine 150-45 fade q 0.002 0.12 0.1 vol 0.9 pad 0 0.4157
sox -q "$kick" "$work/beat.wav" repeat 59
sox -q -m "$work/beat.wav" -v 0.5 "$music/Practice Tune.wav" "$music/Drum Practice.wav" trim 0 30
bpm_tab() {  # file
  XDG_DATA_HOME=$work/data-bpm "$program" -tempo=-20 "$music/Drum Practice.wav" >"$work/velotool-bpm.log" 2>&1 &
  app_pid=$!
  main=$(window_of "Velotune Pro v1.5 by Brenvik")
  xdotool windowsize --sync "$main" "$(awk -v s="$scale" 'BEGIN { print int(1000 * s) }')" \
    "$(awk -v s="$scale" 'BEGIN { print int(820 * s) }')" 2>/dev/null || true
  sleep 2  # the tempo is detected in the background
  keys "$main" equal
  sleep 0.5
  # The tempo caption: centred in the right panel, just under the tab's top.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" "$(awk -v w="$WIDTH" -v s="$scale" 'BEGIN { print int(w - 130 * s) }')" \
    "$(awk -v s="$scale" 'BEGIN { print int(100 * s) }')" click 1
  sleep 0.5
  xdotool mousemove "$(( ${screen%x*} - 1 ))" "$(( ${screen#*x} - 1 ))"
  shoot "$main" "$1"
  keys "$main" Escape alt+x
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
bpm_tab speed-tab-bpm.png
