#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs them all at once for a short,
# fixed time. Each starts from the committed seeds in fuzz/corpus/<target>/ (cases a long run
# found, and the shapes of valid input) with the dictionary fuzz/<target>.dict, so that a short
# run reaches what a blind one finds only after minutes; the media target's seeds (a few tiny
# encoded files) are made here with ffmpeg.
set -euo pipefail
root=$1
seconds=${2:-10}
out="$root/build/fuzz"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVT_FUZZ=ON \
  -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF -DVT_WINDOWS_SHELLEXT=OFF >/dev/null
targets=$(sed -n 's/^vt_add_fuzzer(\([a-z_0-9]*\) .*/\1/p' "$root"/fuzz/CMakeLists.txt)
cmake --build "$out" -j "$(nproc)" --target $targets >/dev/null

media_seeds="$out/seeds/fuzz_media_decode"
if [ ! -d "$media_seeds" ] && command -v ffmpeg >/dev/null; then
  mkdir -p "$media_seeds.part"
  tone="sine=frequency=440:duration=0.1:sample_rate=8000"
  for spec in "wav pcm_s16le" "mp3 libmp3lame" "ogg libvorbis" "m4a aac" "wma wmav2"; do
    set -- $spec
    ffmpeg -nostdin -v error -f lavfi -i "$tone" -ac 2 -c:a "$2" "$media_seeds.part/tone.$1" ||
      echo "no $1 seed: ffmpeg cannot encode $2"
  done
  mv "$media_seeds.part" "$media_seeds"
fi

pids=()
for t in $targets; do
  mkdir -p "$out/corpus/$t"
  args=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=0)
  [ -f "$root/fuzz/$t.dict" ] && args+=(-dict="$root/fuzz/$t.dict")
  dirs=("$out/corpus/$t")
  for d in "$root/fuzz/corpus/$t" "$out/seeds/$t"; do [ -d "$d" ] && dirs+=("$d"); done
  echo "fuzzing $t for ${seconds}s"
  # A crash leaves its input as crash-* in the build folder, named in the log.
  (cd "$out" && exec "./$t" "${args[@]}" "${dirs[@]}" >"$t.log" 2>&1) &
  pids+=("$t:$!")
done
failed=0
for entry in "${pids[@]}"; do
  t=${entry%%:*}
  if ! wait "${entry#*:}"; then
    echo "== $t failed:"
    tail -40 "$out/$t.log"
    failed=1
  fi
done
exit $failed
