#!/usr/bin/env bash
# Converts one 10-minute stereo file with tempo +20 % in one velotool run, (a) to WAV beside
# soundstretch doing the same work, and (b) to MP3 at 128 kbps beside
# "ffmpeg | soundstretch | lame", and prints the wall-clock ratios and velotool's peak memory;
# (c) to WAV with -jobs=1 and -jobs=0 beside soundstretch, and prints the CPU time (user,
# system) and the voluntary context switches of each process.
# Usage: conversion_bench.sh BUILD_DIR [SECONDS]   (best of five runs each; five rounds in (c))
set -euo pipefail
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"
seconds=${2:-600}
enter_bench "$1"

sox -n -r 44100 -c 2 -b 16 in.wav synth "$seconds" pinknoise pinknoise sine 440 vol 0.4 2>/dev/null

# Preferences of the run; MP3AlgoQuality 6 is lame's own default quality (-q 3), so that both
# sides of (b) do the same work.
write_ini() {
  printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\nMP3Bitrate=8\r\nMP3AlgoQuality=6\r\n' "$1" > Velotool.ini
}

ours_wav() { write_ini "$work/outA"; "$velotool" -run -tempo=20 -output_format=WAV in.wav; }
ref_wav() { soundstretch in.wav ref.wav -tempo=20; }
ours_mp3() { write_ini "$work/outB"; "$velotool" -run -tempo=20 -output_format=MP3 in.wav; }
ref_mp3() {
  set -o pipefail
  ffmpeg -v error -i in.wav -f wav - | soundstretch stdin stdout -tempo=20 2>/dev/null | lame --quiet -b 128 - ref.mp3
}
export -f write_ini ours_wav ref_wav ours_mp3 ref_mp3
export velotool work

best_pair "bash -c ours_wav" "bash -c ref_wav"
ours_wav=$BEST_A ref_wav=$BEST_B
best_pair "bash -c ours_mp3" "bash -c ref_mp3"
ours_mp3=$BEST_A ref_mp3=$BEST_B

# (c) The processes themselves, without a shell around them: "USER SYS VOLUNTARY" of each
# round, the three commands taken in turns.
cpu_switches() {
  /usr/bin/time -f '%U %S %w' -o time.txt "$@" >/dev/null 2>stderr.txt || { cat stderr.txt >&2; exit 1; }
  cat time.txt
}
write_ini "$work/outC"
rounds_j1="" rounds_j0="" rounds_ref=""
for _ in 1 2 3 4 5; do
  rounds_j1+="$(cpu_switches "$velotool" -run -jobs=1 -tempo=20 -output_format=WAV in.wav)"$'\n'
  rounds_ref+="$(cpu_switches soundstretch in.wav ref.wav -tempo=20)"$'\n'
  rounds_j0+="$(cpu_switches "$velotool" -run -jobs=0 -tempo=20 -output_format=WAV in.wav)"$'\n'
done
# "USER SYS CPU VOLUNTARY_MEDIAN VOLUNTARY_MAX": medians over the rounds (CPU = user + system).
summary() {
  printf '%s' "$1" | awk 'NF == 3 { u[n] = $1; s[n] = $2; c[n] = $1 + $2; w[n] = $3; n++ }
    function median(a,   i, j, t) {
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
    }
    END { for (i = 0; i < n; i++) if (w[i] > max) max = w[i]
          printf "%.2f %.2f %.2f %d %d", median(u), median(s), median(c), median(w), max }'
}
sum_j1=$(summary "$rounds_j1") sum_j0=$(summary "$rounds_j0") sum_ref=$(summary "$rounds_ref")

report() {  # label ours reference goal
  echo "$1: velotool $(field "$2" 1) s wall, $(field "$2" 2) s CPU, peak $(field "$2" 3) kB;" \
       "reference $(field "$3" 1) s wall, $(field "$3" 2) s CPU;" \
       "ratio $(ratio "$(field "$2" 1)" "$(field "$3" 1)") wall, $(ratio "$(field "$2" 2)" "$(field "$3" 2)") CPU (goal <= $4)"
}
echo "input: ${seconds} s stereo 44100 Hz, tempo +20 %; best of five runs taken in turns; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
report "(a) WAV, reference soundstretch" "$ours_wav" "$ref_wav" 1.1
report "(b) MP3 128 kbps, reference ffmpeg|soundstretch|lame" "$ours_mp3" "$ref_mp3" 1.05
cpu_report() {  # label summary
  echo "$1: user $(field "$2" 1) s, system $(field "$2" 2) s, CPU $(field "$2" 3) s" \
       "(ratio $(ratio "$(field "$2" 3)" "$(field "$sum_ref" 3)") to soundstretch, goal <= 1.0);" \
       "voluntary context switches $(field "$2" 4), at most $(field "$2" 5) (goal < 200)"
}
echo "(c) WAV, CPU and voluntary context switches, medians of five rounds taken in turns:"
cpu_report "    velotool -jobs=1" "$sum_j1"
cpu_report "    velotool -jobs=0" "$sum_j0"
echo "    soundstretch: user $(field "$sum_ref" 1) s, system $(field "$sum_ref" 2) s, CPU $(field "$sum_ref" 3) s;" \
     "voluntary context switches $(field "$sum_ref" 4)"
echo "outputs: velotool $(soxi -D outA/in.wav) s WAV, soundstretch $(soxi -D ref.wav) s"
