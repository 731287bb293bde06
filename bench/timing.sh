# Timing helpers of the benchmark scripts; sourced, not run.

# Sets build, velotool and work (a fresh folder, removed at the end, made the current one) from
# the build folder given, with the C locale and no display.
enter_bench() {
  build=$(cd "${1:?build directory}" && pwd)
  velotool="$build/velotool"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  export LC_ALL=C.UTF-8
  unset DISPLAY WAYLAND_DISPLAY
}

# One command's wall seconds, CPU seconds (user + system, children included) and peak
# resident kB: "WALL CPU KB".
measure() {
  # shellcheck disable=SC2086  # the command is a function call with its words
  /usr/bin/time -f '%e %U %S %M' -o time.txt $1 >/dev/null 2>stderr.txt || { cat stderr.txt >&2; exit 1; }
  awk '{printf "%s %.2f %s", $1, $2 + $3, $4}' time.txt
}
# Best of five by wall time of two commands, run in turns so that both see the same load;
# sets BEST_A and BEST_B to "WALL CPU KB". The commands are given as the names of functions.
best_pair() {
  BEST_A="" BEST_B=""
  local r
  for _ in 1 2 3 4 5; do
    r=$(measure "$1")
    if [ -z "$BEST_A" ] || awk -v a="${r%% *}" -v c="${BEST_A%% *}" 'BEGIN{exit !(a<c)}'; then BEST_A=$r; fi
    r=$(measure "$2")
    if [ -z "$BEST_B" ] || awk -v a="${r%% *}" -v c="${BEST_B%% *}" 'BEGIN{exit !(a<c)}'; then BEST_B=$r; fi
  done
}
field() { echo "$1" | awk -v n="$2" '{print $n}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f", a/b}'; }
