#!/usr/bin/env bash
# The speech setting against the default on spoken words: espeak-ng sentences (two voices)
# made at its normal rate are converted at +50 % and +80 % by the standard engine, the
# standard engine for speech, the high-quality engine and the high-quality engine for speech;
# each output is compared with the same sentence spoken by espeak-ng at the faster rate by the
# mel-cepstral distortion (MCD, Kubichek 1993, after time warping; bench/audio/speech_distance),
# lower being closer. Prints the mean MCD per tempo and setting.
# With --sweep also the standard engine's sequence/seek/overlap over a grid, with music
# content and those windows, to find the windows for speech.
# Usage: speech_setting_bench.sh BUILD_DIR [--sweep]
set -euo pipefail
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"
enter_bench "$1"
distance="$build/speech_distance"
sweep=${2:-}

sentences=(
  "Audiobooks and lectures are often listened to at a faster speed, and the voice should stay clear."
  "The committee will meet again on Thursday to discuss the budget for the next three years."
  "She sells sea shells by the sea shore, while the children play in the warm summer sun."
)
voices=(en en+f3)
rate=175
printf '[Preferences]\r\nDestFolders=%s\r\nOverwritingOption=2\r\nCreatePlaylist=0\r\nOpenDestFolder=0\r\nOutputFormat=3\r\n' "$work/out" > Velotool.ini

for v in "${voices[@]}"; do
  for k in "${!sentences[@]}"; do
    espeak-ng -v "$v" -s "$rate" -w "src_${v/+/_}_$k.wav" "${sentences[$k]}"
    for t in 50 80; do
      espeak-ng -v "$v" -s $((rate * (100 + t) / 100)) -w "ref_${v/+/_}_${k}_$t.wav" "${sentences[$k]}"
    done
  done
done

# Mean MCD of one setting at one tempo over every sentence and voice.
score() {  # tempo switches...
  local t=$1 sum=0 n=0 d f base
  shift
  rm -rf out
  "$velotool" -run -tempo="$t" "$@" src_*.wav >/dev/null 2>&1
  for f in src_*.wav; do
    base=${f%.wav}
    d=$("$distance" "ref_${base#src_}_$t.wav" "out/$f")
    sum=$(awk -v a="$sum" -v b="$d" 'BEGIN{print a + b}')
    n=$((n + 1))
  done
  awk -v s="$sum" -v n="$n" 'BEGIN{printf "%.3f", s / n}'
}

for t in 50 80; do
  printf '+%s %%: standard %s  standard+speech %s  hq %s  hq+speech %s  (mean MCD, dB; lower is closer)\n' "$t" \
    "$(score "$t" -engine=standard -content=music)" "$(score "$t" -engine=standard -content=speech)" \
    "$(score "$t" -engine=hq -content=music)" "$(score "$t" -engine=hq -content=speech)"
done

if [ "$sweep" = --sweep ]; then
  echo "standard engine, sequence/seek/overlap in ms (0 = automatic): MCD at +50 %, +80 %, mean"
  for seq in 0 10 15 20 25 30 40; do
    for seek in 0 8 15; do
      for overlap in 4 8 12 16; do
        w=(-engine=standard -content=music -sequence_length=$seq -seek_window=$seek -overlap_length=$overlap)
        a=$(score 50 "${w[@]}")
        b=$(score 80 "${w[@]}")
        printf '%3s %3s %3s  %s %s %s\n' "$seq" "$seek" "$overlap" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN{printf "%.3f", (a + b) / 2}')"
      done
    done
  done
fi
