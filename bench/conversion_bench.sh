#!/usr/bin/env bash
# Converts one 10-minute stereo file with tempo +20 % in one velotool run, (a) to WAV beside
# soundstretch doing the same work, and (b) to MP3 at 128 kbps beside
# "ffmpeg | soundstretch | lame", and prints the wall-clock ratios and velotool's peak memory.
# Usage: conversion_bench.sh BUILD_DIR [SECONDS]   (best of five runs each)
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-600}
velotool="$build/velotool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

sox -n -r 44100 -c 2 -b 16 in.wav synth "$seconds" pinknoise pinknoise sine 440 vol 0.4 2>/dev/null

# Preferences of the run; MP3AlgoQuality 6 is lame's own default quality (-q 3), so that both
# sides of (b) do the same work.
write_ini() {
  printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\nMP3Bitrate=8\r\nMP3AlgoQuality=6\r\n' "$1" > Velotool.ini
}

# One command's wall seconds, CPU seconds (user + system, children included) and peak
# resident kB: "WALL CPU KB".
measure() {
  /usr/bin/time -f '%e %U %S %M' -o time.txt "$@" >/dev/null 2>stderr.txt || { cat stderr.txt >&2; exit 1; }
  awk '{printf "%s %.2f %s", $1, $2 + $3, $4}' time.txt
}
best() {  # best of five by wall time: "WALL CPU KB"
  local b="" r
  for _ in 1 2 3 4 5; do
    r=$(measure "$@")
    if [ -z "$b" ] || awk -v a="${r%% *}" -v c="${b%% *}" 'BEGIN{exit !(a<c)}'; then b=$r; fi
  done
  echo "$b"
}
field() { echo "$1" | awk -v n="$2" '{print $n}'; }
pipeline_mp3() {
  bash -c 'set -o pipefail; ffmpeg -v error -i in.wav -f wav - | soundstretch stdin stdout -tempo=20 2>/dev/null | lame --quiet -b 128 - ref.mp3'
}

write_ini "$work/outA"
ours_wav=$(best "$velotool" -run -tempo=20 -output_format=WAV in.wav)
ref_wav=$(best soundstretch in.wav ref.wav -tempo=20)
write_ini "$work/outB"
ours_mp3=$(best "$velotool" -run -tempo=20 -output_format=MP3 in.wav)
export -f pipeline_mp3
ref_mp3=$(best bash -c pipeline_mp3)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f", a/b}'; }
report() {  # label ours reference goal
  echo "$1: velotool $(field "$2" 1) s wall, $(field "$2" 2) s CPU, peak $(field "$2" 3) kB;" \
       "reference $(field "$3" 1) s wall, $(field "$3" 2) s CPU;" \
       "ratio $(ratio "$(field "$2" 1)" "$(field "$3" 1)") wall, $(ratio "$(field "$2" 2)" "$(field "$3" 2)") CPU (goal <= $4)"
}
echo "input: ${seconds} s stereo 44100 Hz, tempo +20 %; best of five runs; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
report "(a) WAV, reference soundstretch" "$ours_wav" "$ref_wav" 1.1
report "(b) MP3 128 kbps, reference ffmpeg|soundstretch|lame" "$ours_mp3" "$ref_mp3" 1.05
echo "outputs: velotool $(soxi -D outA/in.wav) s WAV, soundstretch $(soxi -D ref.wav) s"
