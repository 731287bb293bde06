#!/usr/bin/env bash
# Converts 8 and 16 generated stereo files (two minutes each by default) with tempo +20 % to
# MP3 and to WAV, one velotool run each with -jobs=1 (one at a time) and -jobs=0 (one per
# core), beside the peer `ls | xargs -P CORES` over `ffmpeg | soundstretch [| lame]`, and
# prints wall time, CPU time (user + system, children included) and peak resident memory.
# Usage: parallel_bench.sh BUILD_DIR [SECONDS] [COUNTS]   (COUNTS default "8 16")
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-120}
counts=${3:-"8 16"}
velotool="$build/velotool"
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

mkdir -p src
max=0
for n in $counts; do [ "$n" -gt "$max" ] && max=$n; done
for i in $(seq -w 1 "$max"); do
  sox -n -r 44100 -c 2 -b 16 "src/f$i.wav" synth "$seconds" pinknoise pinknoise sine $((200 + 10#$i * 20)) vol 0.4 2>/dev/null
done

# MP3AlgoQuality 6 is lame's own default quality (-q 3), so that velotool and the peer do the
# same work.
write_ini() {
  printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\nMP3Bitrate=8\r\nMP3AlgoQuality=6\r\n' "$1" > Velotool.ini
}
# "WALL CPU KB" of one command (peak memory: the largest single process of it).
measure() {
  /usr/bin/time -f '%e %U %S %M' -o time.txt bash -c "$1" >/dev/null 2>stderr.txt || { cat stderr.txt >&2; exit 1; }
  awk '{printf "%s %.2f %s", $1, $2 + $3, $4}' time.txt
}
peer_mp3='ffmpeg -v error -i "$0" -f wav - | soundstretch stdin stdout -tempo=20 2>/dev/null | lame --quiet -b 128 - "'$work'/peer/$(basename "$0" .wav).mp3"'
peer_wav='ffmpeg -v error -i "$0" -f wav - | soundstretch stdin "'$work'/peer/$(basename "$0")" -tempo=20 2>/dev/null'

echo "input: ${seconds} s stereo 44100 Hz files, tempo +20 %; $cores cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-5s %-4s %-22s %9s %9s %10s %8s\n' files fmt run "wall s" "CPU s" "peak kB" speedup
for n in $counts; do
  files=$(ls src/*.wav | head -n "$n" | tr '\n' ' ')
  for fmt in MP3 WAV; do
    one=""
    for jobs in 1 0; do
      rm -rf out; write_ini "$work/out"
      r=$(measure "'$velotool' -run -jobs=$jobs -tempo=20 -output_format=$fmt $files")
      [ -z "$one" ] && one=${r%% *}
      printf '%-5s %-4s %-22s %9s %9s %10s %8s\n' "$n" "$fmt" "velotool -jobs=$jobs" $r \
        "$(awk -v a="$one" -v b="${r%% *}" 'BEGIN{printf "%.2f", a/b}')"
    done
    rm -rf peer; mkdir peer
    if [ "$fmt" = MP3 ]; then cmd=$peer_mp3; else cmd=$peer_wav; fi
    r=$(measure "ls $files | xargs -n 1 -P $cores bash -c '$cmd'")
    printf '%-5s %-4s %-22s %9s %9s %10s %8s\n' "$n" "$fmt" "xargs -P $cores peer" $r \
      "$(awk -v a="$one" -v b="${r%% *}" 'BEGIN{printf "%.2f", a/b}')"
  done
done
