#!/usr/bin/env bash
# Runs the same batch conversions with two velotool binaries and compares every output byte for
# byte: a fixed generated list (WAV, MP3 and Ogg sources of several lengths, rates and channel
# counts, two of the same name in different folders) converted to WAV and MP3 with several
# speed settings, one run with normalising and mono mix-down, one with the folder tree kept.
# The exit codes and the standard error lines (but for the progress lines) must match too.
#
#   scripts/compare_batch_outputs.sh OLD_VELOTOOL NEW_VELOTOOL [WORK_DIR]
#
# Needs sox, lame and oggenc. Exits 0 when everything is identical, 1 otherwise.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_VELOTOOL NEW_VELOTOOL [WORK_DIR]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")

# The sources, made once and read by both binaries.
src=$work/src
rm -rf "$src"
mkdir -p "$src/rock/live" "$src/jazz"
sox -q -n -r 44100 -c 2 -b 16 "$src/rock/tone.wav" synth 4.0 sine 440 sine 660 gain -6
sox -q -n -r 22050 -c 1 -b 16 "$src/rock/live/sweep.wav" synth 3.0 sine 200-2000 gain -3
sox -q -R -n -r 48000 -c 2 -b 16 "$src/jazz/noise.wav" synth 2.5 pinknoise gain -12
sox -q -n -r 44100 -c 2 -b 16 "$src/quiet.wav" synth 3.0 sine 330 sine 550 gain -20
sox -q -n -r 44100 -c 2 -b 16 "$work/chord.wav" synth 5.0 sine 262 sine 330 sine 392 gain -9
lame --quiet -b 128 "$work/chord.wav" "$src/rock/chord.mp3"
sox -q -n -r 44100 -c 1 -b 16 "$work/bell.wav" synth 3.5 pluck 440 gain -3
oggenc -Q -b 96 -o "$src/jazz/bell.ogg" "$work/bell.wav"
# Two files named alike: the outputs are told apart by renaming, or by their folders.
cp "$src/rock/tone.wav" "$src/jazz/tone.wav"
rm -f "$work/chord.wav" "$work/bell.wav"

# name | switches | extra preference keys
runs=(
  "wav_tempo|-output_format=WAV -tempo=20|"
  "wav_pitch_rate|-output_format=WAV -pitch=-3 -frequency=7.5|"
  "mp3_rate|-output_format=MP3 -frequency=-12|"
  "mp3_all_three|-output_format=MP3 -tempo=-15 -pitch=2 -frequency=4|"
  "wav_normalise_mono|-output_format=WAV -tempo=10|NormalizeVolume=1 DownmixToMono=1"
  "mp3_normalise_mono|-output_format=MP3 -pitch=1.5|NormalizeVolume=1 DownmixToMono=1"
  "wav_tree_settings|-output_format=WAV -tempo=33 -sequence_length=60 -seek_window=20 -overlap_length=10|PreserveDirStruct=1"
)

run_one() {  # binary label run-spec
  local binary=$1 label=$2 spec=$3
  local name switches keys
  IFS='|' read -r name switches keys <<<"$spec"
  local dir=$work/$label/$name
  rm -rf "$dir"
  mkdir -p "$dir/out" "$dir/home"
  {
    printf '[Preferences]\r\nOpenDestFolder=0\r\nCreatePlaylist=1\r\nOverwritingOption=3\r\n'
    printf 'DestFolders=%s\r\n' "$dir/out"
    for key in $keys; do printf '%s\r\n' "$key"; done
  } >"$dir/Velotool.ini"
  local rc=0
  # shellcheck disable=SC2086 # the switches are words
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$dir/home" XDG_CONFIG_HOME="$dir/home" \
     LC_ALL=C.UTF-8 "$binary" -run $switches "$src" </dev/null 2>"$dir/stderr" >/dev/null) || rc=$?
  echo "$rc" >"$dir/exit_code"
}

# A run's messages with its folder named DIR and without the progress lines, which the clock paces.
messages() { sed -e "s|$1|DIR|g" -e '/  file [0-9][0-9]*%  overall [0-9][0-9]*%/d' "$1/stderr"; }

status=0
for spec in "${runs[@]}"; do
  name=${spec%%|*}
  run_one "$old" old "$spec"
  run_one "$new" new "$spec"
  a=$work/old/$name
  b=$work/new/$name
  # Every file of either side, outputs and playlist, plus the exit code and the messages.
  files=$( (cd "$a" && find out -type f; cd "$b" && find out -type f) | sort -u)
  count=0
  for f in $files exit_code stderr; do
    if [ "$f" = stderr ]; then
      # The lines name the run's own folder, which differs only by the label. The progress lines
      # are paced by the clock and differ between two runs of one binary: they are left out.
      if ! diff -q <(messages "$a") <(messages "$b") >/dev/null; then
        echo "DIFFERENT  $name/stderr"
        status=1
      fi
      continue
    fi
    if [ ! -f "$a/$f" ] || [ ! -f "$b/$f" ]; then
      echo "MISSING    $name/$f (old: $([ -f "$a/$f" ] && echo yes || echo no), new: $([ -f "$b/$f" ] && echo yes || echo no))"
      status=1
    elif ! cmp -s "$a/$f" "$b/$f"; then
      echo "DIFFERENT  $name/$f"
      status=1
    fi
    count=$((count + 1))
  done
  outputs=$(cd "$a" && find out -type f ! -name Playlist.m3u | wc -l)
  echo "run $name: $outputs outputs, exit code $(cat "$a/exit_code") / $(cat "$b/exit_code"), $count files compared"
done

if [ $status -eq 0 ]; then
  echo "IDENTICAL: every output, playlist, exit code and message line is the same ($work)"
else
  echo "DIFFERENCES found ($work)"
fi
exit $status
