#!/usr/bin/env bash
# The built-in encoders against ffmpeg writing the same format with the same settings from the
# same WAV: one stereo file is stretched once (tempo +20 %, by velotool itself), and that WAV is
# then converted at unchanged speed by velotool to M4A (AAC 128 kbps, no faac on the search
# path), FLAC (level 5) and Opus (64 kbps, 48 kHz), and by ffmpeg to the same. Prints the wall
# and CPU time of each side and their ratios (goal <= 1.05).
# Usage: builtin_encoder_bench.sh BUILD_DIR [SECONDS]   (best of five runs taken in turns)
set -euo pipefail
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"
seconds=${2:-300}
enter_bench "$1"
# velotool runs with a search path without faac, so that M4A is the built-in encoder's.
ffmpeg=$(command -v ffmpeg)
mkdir -p nobin

sox -n -r 44100 -c 2 -b 16 in.wav synth "$seconds" pinknoise pinknoise sine 440 vol 0.4 2>/dev/null
printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\n' \
  "$work/stretched" > Velotool.ini
"$velotool" -run -tempo=20 -output_format=WAV in.wav 2>/dev/null
mv stretched/in.wav stretched.wav

# AACQuantizationQuality 9 (100 %) is 64 kbps a channel; FLAC level 5 and Opus index 5 (64 kbps)
# are the defaults.
printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\nAACQuantizationQuality=9\r\nFLACCompressionLevel=5\r\nOpusBitrate=5\r\n' \
  "$work/ours" > Velotool.ini
ours_m4a() { PATH="$work/nobin" "$velotool" -run -output_format=M4A stretched.wav; }
ref_m4a() { "$ffmpeg" -v error -y -i stretched.wav -c:a aac -b:a 128k -movflags +faststart ref.m4a; }
ours_flac() { PATH="$work/nobin" "$velotool" -run -output_format=FLAC stretched.wav; }
ref_flac() { "$ffmpeg" -v error -y -i stretched.wav -c:a flac -compression_level 5 ref.flac; }
ours_opus() { PATH="$work/nobin" "$velotool" -run -output_format=OPUS stretched.wav; }
ref_opus() { "$ffmpeg" -v error -y -i stretched.wav -c:a libopus -b:a 64k -ar 48000 ref.opus; }
export -f ours_m4a ref_m4a ours_flac ref_flac ours_opus ref_opus
export velotool ffmpeg work

report() {  # label ours reference
  echo "$1: velotool $(field "$2" 1) s wall, $(field "$2" 2) s CPU, peak $(field "$2" 3) kB;" \
       "ffmpeg $(field "$3" 1) s wall, $(field "$3" 2) s CPU;" \
       "ratio $(ratio "$(field "$2" 1)" "$(field "$3" 1)") wall, $(ratio "$(field "$2" 2)" "$(field "$3" 2)") CPU (goal <= 1.05)"
}
sizes() {  # ours reference
  echo "    sizes: velotool $(stat -c %s "$1") bytes, ffmpeg $(stat -c %s "$2") bytes"
}
echo "input: ${seconds} s stereo 44100 Hz stretched by tempo +20 % to $(soxi -D stretched.wav) s;" \
     "best of five runs taken in turns; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
best_pair "bash -c ours_m4a" "bash -c ref_m4a"
report "M4A, AAC 128 kbps" "$BEST_A" "$BEST_B"
sizes ours/stretched.m4a ref.m4a
best_pair "bash -c ours_flac" "bash -c ref_flac"
report "FLAC, level 5" "$BEST_A" "$BEST_B"
sizes ours/stretched.flac ref.flac
best_pair "bash -c ours_opus" "bash -c ref_opus"
report "Opus, 64 kbps 48 kHz" "$BEST_A" "$BEST_B"
sizes ours/stretched.opus ref.opus
