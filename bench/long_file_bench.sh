#!/usr/bin/env bash
# One long file on all cores: a generated stereo file (60 minutes by default) converted with
# tempo +20 % by velotool (its pieces on every core, -jobs=0; and in one pass, -jobs=1) beside
# the single-file tools on the same input, taken in turns in one run so that all see the same
# load: WAV -> WAV against soundstretch and ffmpeg -af atempo, the high-quality engine against
# rubberband -3, MP3 out against lame alone encoding the finished WAV. Then 16 files against
# 15 files, and the long file among 20 short ones. Prints wall and CPU seconds (user + system,
# children included), the cores used on average (CPU / wall) and what limits each case.
# Usage: long_file_bench.sh BUILD_DIR [SECONDS] [FILE_SECONDS]
#   SECONDS: the long file (default 3600); FILE_SECONDS: each of the 15/16 files (default 300)
set -euo pipefail
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"
seconds=${2:-3600}
file_seconds=${3:-300}
enter_bench "$1"
cores=$(nproc)

sox -n -r 44100 -c 2 -b 16 long.wav synth "$seconds" pinknoise pinknoise sine 440 vol 0.4 2>/dev/null
mkdir -p many short
for i in $(seq -w 1 16); do
  sox -n -r 44100 -c 2 -b 16 "many/f$i.wav" synth "$file_seconds" pinknoise pinknoise sine $((200 + 10#$i * 20)) vol 0.4 2>/dev/null
done
for i in $(seq -w 1 20); do
  sox -n -r 44100 -c 2 -b 16 "short/s$i.wav" synth 30 pinknoise pinknoise sine $((300 + 10#$i * 20)) vol 0.4 2>/dev/null
done

# MP3AlgoQuality 6 is lame's own default quality (-q 3) at 128 kbps, as lame alone below.
write_ini() {
  rm -rf "$work/out"
  printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\nMP3Bitrate=8\r\nMP3AlgoQuality=6\r\n' "$work/out" > Velotool.ini
}
ours() { write_ini; "$velotool" -run -tempo=20 "$@"; }
ours_wav_all() { ours -jobs=0 -output_format=WAV long.wav; }
ours_wav_one() { ours -jobs=1 -output_format=WAV long.wav; }
soundstretch_wav() { soundstretch long.wav peer.wav -tempo=20; }
atempo_wav() { ffmpeg -v error -y -i long.wav -af atempo=1.2 peer.wav; }
ours_hq_all() { ours -jobs=0 -engine=hq -output_format=WAV long.wav; }
rubberband_hq() { rubberband -3 -q -T1.2 long.wav peer.wav; }
ours_mp3_all() { ours -jobs=0 -output_format=MP3 long.wav; }
lame_alone() { lame --quiet -b 128 -q 3 finished.wav peer.mp3; }
ours_15() { ours -jobs=0 -output_format=WAV $(ls many/*.wav | head -n 15); }
ours_16() { ours -jobs=0 -output_format=WAV many/*.wav; }
ours_mixed() { ours -jobs=0 -output_format=WAV short/*.wav long.wav; }
export -f write_ini ours ours_wav_all ours_wav_one soundstretch_wav atempo_wav ours_hq_all rubberband_hq \
  ours_mp3_all lame_alone ours_15 ours_16 ours_mixed
export velotool work

# lame alone encodes the WAV velotool itself writes.
bash -c ours_wav_all >/dev/null 2>&1 && cp out/long.wav finished.wav

echo "input: $seconds s stereo 44100 Hz, tempo +20 %; $cores cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %9s %9s %7s\n' run "wall s" "CPU s" cores
declare -A result
for name in ours_wav_all soundstretch_wav atempo_wav ours_wav_one ours_hq_all rubberband_hq ours_mp3_all lame_alone \
  ours_15 ours_16 ours_mixed; do
  r=$(measure "bash -c $name")
  result[$name]=$r
  printf '%-34s %9s %9s %7s\n' "$name" "$(field "$r" 1)" "$(field "$r" 2)" \
    "$(awk -v c="$(field "$r" 2)" -v w="$(field "$r" 1)" 'BEGIN{printf "%.1f", c/w}')"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
wall() { field "${result[$1]}" 1; }
echo
echo "WAV +20 %:  soundstretch / velotool = $(ratio "$(wall soundstretch_wav)" "$(wall ours_wav_all)") (goal >= 5)," \
  "atempo / velotool = $(ratio "$(wall atempo_wav)" "$(wall ours_wav_all)") (goal >= 3.5)," \
  "one pass / pieces = $(ratio "$(wall ours_wav_one)" "$(wall ours_wav_all)")"
echo "hq +20 %:   rubberband -3 / velotool hq = $(ratio "$(wall rubberband_hq)" "$(wall ours_hq_all)") (goal >= 8)"
echo "MP3 out:    velotool / lame alone on the finished WAV = $(ratio "$(wall ours_mp3_all)" "$(wall lame_alone)")" \
  "(goal <= 1: the one encoder is the limit)"
echo "16 / 15 files of $file_seconds s: $(ratio "$(wall ours_16)" "$(wall ours_15)")"
echo "long file among 20 short ones / long file alone: $(ratio "$(wall ours_mixed)" "$(wall ours_wav_all)")"
