#!/usr/bin/env bash
# A hand-over list of many equal lines (one short MP3 named LINES times, 40000 by default)
# read by a batch run to WAV: prints the wall time of the whole run and how many files it
# converted. Usage: duplicate_lines_bench.sh VELOTOOL [LINES]
set -euo pipefail
velotool=$(realpath "${1:?path of velotool}")
lines=${2:-40000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

sox -n -r 44100 -c 2 -b 16 tone.wav synth 3 sine 440 vol 0.4 2>/dev/null
lame --quiet -b 128 tone.wav "$work/tone.mp3"
# Not named like a hand-over list, so that the run reads it and keeps it.
awk -v n="$lines" -v p="$work/tone.mp3" 'BEGIN { for (i = 0; i < n; i++) print p }' > list.txt
mkdir out
printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\n' "$work/out" > Velotool.ini

start=$(date +%s.%N)
"$velotool" -run -output_format=WAV "@$work/list.txt" >/dev/null 2>stderr.txt || { cat stderr.txt >&2; exit 1; }
end=$(date +%s.%N)
printf '%d lines of one file: %.2f s, %d file(s) converted; %d cores, load %s\n' \
  "$lines" "$(echo "$end - $start" | bc)" "$(ls out | wc -l)" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
