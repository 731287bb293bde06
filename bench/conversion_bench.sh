#!/usr/bin/env bash
# Converts one 10-minute stereo file with tempo +20 % in one velotool run, (a) to WAV beside
# soundstretch doing the same work, and (b) to MP3 at 128 kbps beside
# "ffmpeg | soundstretch | lame", and prints the wall-clock ratios and velotool's peak memory.
# Usage: conversion_bench.sh BUILD_DIR [SECONDS]   (best of three runs each)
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

# Wall seconds and peak resident kB of one command: "SECONDS KB".
measure() {
  /usr/bin/time -f '%e %M' -o time.txt "$@" >/dev/null 2>stderr.txt || { cat stderr.txt >&2; exit 1; }
  cat time.txt
}
best() {  # best of three: "SECONDS KB" with the smallest seconds
  local b="" r
  for _ in 1 2 3; do
    r=$(measure "$@")
    if [ -z "$b" ] || awk -v a="${r% *}" -v c="${b% *}" 'BEGIN{exit !(a<c)}'; then b=$r; fi
  done
  echo "$b"
}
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
echo "input: ${seconds} s stereo 44100 Hz, tempo +20 %"
echo "(a) WAV: velotool ${ours_wav% *} s (peak ${ours_wav#* } kB), soundstretch ${ref_wav% *} s;" \
     "ratio $(ratio "${ours_wav% *}" "${ref_wav% *}") (goal <= 1.1)"
echo "(b) MP3: velotool ${ours_mp3% *} s (peak ${ours_mp3#* } kB, encoder not counted)," \
     "ffmpeg|soundstretch|lame ${ref_mp3% *} s; ratio $(ratio "${ours_mp3% *}" "${ref_mp3% *}") (goal <= 1.05)"
echo "outputs: $(soxi -D outA/in.wav) s WAV, soundstretch $(soxi -D ref.wav) s"
