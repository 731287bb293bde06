#!/usr/bin/env bash
# The README's recipe for converting a library on many machines, run here with GNU parallel on
# this machine alone (-j 4, no ssh): one velotool -run per file over 24 files, one of them missing
# and one unreadable. Every good file is converted, the job log holds 0 for each good file and 5
# for the two bad ones, and a second run with -overwrite=skip converts nothing and exits 0.
#   many_machines_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-many.XXXXXX")
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$work/in/a" "$work/in/b/c" "$work/out"

fail() { echo "many_machines_test: $*" >&2; exit 1; }

names=()
for i in $(seq 1 22); do
  case $((i % 3)) in 0) dir=. ;; 1) dir=a ;; 2) dir=b/c ;; esac
  name="$dir/tone $i.wav"
  sox -n -r 44100 -c 2 -b 16 "$work/in/$name" synth 0.5 sine $((200 + 20 * i)) vol 0.5
  names+=("$name")
done
names+=("a/missing.wav")
printf 'no audio at all' >"$work/in/b/unreadable.wav"
chmod 000 "$work/in/b/unreadable.wav"
names+=("b/unreadable.wav")

run_recipe() {
  local log=$1
  cd "$work/in"
  printf '%s\0' "${names[@]}" |
    parallel --will-cite -0 -j 4 --joblog "$log" \
      "$build/velotool" -run -tempo=20 -output_format=MP3 -output_dir="$work/out/{//}" \
        -playlist=0 -open_folder=0 -overwrite=skip -jobs=1 -- "$work/in/{}" >"$work/parallel.out" 2>&1 || true
}

# The exit value of each file's job, as "name value" lines, from the log's 7th column.
exit_values() {
  awk -F'\t' 'NR > 1 { cmd = $9; sub(/.* -- /, "", cmd); print $7 "\t" cmd }' "$1" | sort -t$'\t' -k2
}

run_recipe "$work/first.log"
[ "$(wc -l <"$work/first.log")" -eq 25 ] || fail "the job log does not hold 24 jobs: $(cat "$work/first.log")"
while IFS=$'\t' read -r value cmd; do
  case "$cmd" in
    *missing.wav|*unreadable.wav) want=5 ;;
    *) want=0 ;;
  esac
  [ "$value" = "$want" ] || fail "exit value $value, not $want, for $cmd"
done < <(exit_values "$work/first.log")

for name in "${names[@]:0:22}"; do
  out="$work/out/${name%.wav}.mp3"
  [ -s "$out" ] || fail "no output for $name"
  seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out")
  # 0.5 s at tempo +20 %, with the encoder's padding.
  awk -v s="$seconds" 'BEGIN { exit !(s > 0.38 && s < 0.48) }' || fail "$out lasts $seconds s"
done
[ ! -e "$work/out/a/missing.mp3" ] && [ ! -e "$work/out/b/unreadable.mp3" ] || fail "an output for a bad file"
if find "$work/out" -name '.*' -type f | grep -q .; then fail "hidden files left: $(find "$work/out" -name '.*')"; fi

# A retry: every complete file is skipped, nothing is written again.
before=$(find "$work/out" -type f -printf '%p %T@ %s\n' | sort)
names=("${names[@]:0:22}")
run_recipe "$work/second.log"
while IFS=$'\t' read -r value cmd; do
  [ "$value" = 0 ] || fail "the retry ended with $value for $cmd"
done < <(exit_values "$work/second.log")
after=$(find "$work/out" -type f -printf '%p %T@ %s\n' | sort)
[ "$before" = "$after" ] || fail "the retry wrote files again"
echo "many_machines_test: 24 jobs, 22 converted, 2 refused with 5; the retry converted nothing"
