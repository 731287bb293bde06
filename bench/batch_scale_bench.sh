#!/usr/bin/env bash
# A batch run over many tiny WAV files (-jobs=0, one worker per core): peak resident memory, peak
# address space and seconds per 1,000 files for each list size, to show that memory follows the
# number of jobs, not the number of files, and that a file costs no more late in a long run.
#   batch_scale_bench.sh [BUILD_DIR] [COUNTS...]     (default counts: 1000 10000 50000)
# With VT_COMPARE_BUILD=OTHER_BUILD_DIR the same lists go through that build's velotool too,
# one after the other for each size, so that both are measured in one run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
counts=("$@")
[ "${#counts[@]}" -gt 0 ] || counts=(1000 10000 50000)
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

# 20 ms of stereo noise: the per-file costs (probe, open, stretch, write, rename) dominate.
sox -n -r 44100 -c 2 -b 16 "$work/tiny.wav" synth 0.02 whitenoise vol 0.3

builds=("$build")
[ -n "${VT_COMPARE_BUILD:-}" ] && builds+=("$(cd "$VT_COMPARE_BUILD" && pwd)")
printf '%-8s %-28s %12s %14s %12s %14s\n' files build "peak RSS MiB" "peak VM MiB" "s per 1000" "RSS KiB/file"
declare -A first_rss first_n
for n in "${counts[@]}"; do
  src="$work/src$n"
  mkdir -p "$src"
  # Hard links: distinct files for the list, one set of bytes on the disk.
  for i in $(seq 1 "$n"); do ln "$work/tiny.wav" "$src/t$i.wav"; done
  for velotool_build in "${builds[@]}"; do
  out="$work/out$n"
  peak_rss=0
  "$velotool_build/velotool" -run -jobs=0 -tempo=10 -output_format=WAV -output_dir="$out" -playlist=0 \
    -open_folder=0 -overwrite=replace -- "$src" 2>"$work/err$n" &
  pid=$!
  peak_vm=0
  start=$(date +%s.%N)
  while kill -0 "$pid" 2>/dev/null; do
    vm=$(awk '/^VmPeak:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$vm" ] && [ "$vm" -gt "$peak_vm" ] && peak_vm=$vm
    [ -n "$rss" ] && peak_rss=$rss
    sleep 0.05
  done
  status=0
  wait "$pid" || status=$?
  end=$(date +%s.%N)
  made=$(find "$out" -name '*.wav' | wc -l)
  note=""
  [ "$status" -eq 0 ] || note=" (exit $status: $(tail -1 "$work/err$n" | cut -c1-60))"
  [ "$made" -eq "$n" ] || note="$note (only $made outputs)"
  per_file=""
  if [ -n "${first_rss[$velotool_build]:-}" ]; then
    per_file=$(awk -v a="${first_rss[$velotool_build]}" -v b="$peak_rss" -v na="${first_n[$velotool_build]}" -v nb="$n" \
      'BEGIN { printf "%.2f", (b - a) / (nb - na) }')
  else
    first_rss[$velotool_build]=$peak_rss
    first_n[$velotool_build]=$n
  fi
  label=$(basename "$(dirname "$velotool_build")")/$(basename "$velotool_build")
  awk -v n="$n" -v b="$label" -v rss="$peak_rss" -v vm="$peak_vm" -v s="$start" -v e="$end" -v pf="$per_file" -v note="$note" \
    'BEGIN { printf "%-8d %-28s %12.1f %14.1f %12.2f %14s%s\n", n, b, rss / 1024, vm / 1024, (e - s) / n * 1000, pf, note }'
  rm -rf "$out"
  done
  rm -rf "$src"
done
echo "(VmHWM and VmPeak of the process, read every 50 ms; seconds include probing the list; $(nproc) cores)"
