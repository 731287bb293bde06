#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root made by debootstrap, runs the
# installed programs there (velotool --version, a -run conversion to MP3 and to WAV, the
# window on the offscreen platform), then purges the package and checks that none of its
# files is left. Too slow for every test run (it downloads the package's dependencies): run
# it by hand, as root, with the Debian mirror reachable.
#   tests/packaging/deb_install_test.sh [PACKAGE.deb]
# Without a package it builds one with scripts/package.sh. The base root is made once and
# kept as a tar file ($VT_DEBIAN12_BASE, default /var/tmp/velotune-debian12-base.tar).
# Needs debootstrap, sox and ffprobe on the host. Exits 0 when every check passes.
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
mirror=${VT_DEBIAN_MIRROR:-http://deb.debian.org/debian}
base=${VT_DEBIAN12_BASE:-/var/tmp/velotune-debian12-base.tar}
started=$(date +%s)

if [ "$(id -u)" -ne 0 ]; then
  echo "deb_install_test: needs root (debootstrap, chroot, mount)" >&2
  exit 2
fi
for tool in debootstrap sox ffprobe; do
  command -v "$tool" >/dev/null || { echo "deb_install_test: $tool is missing" >&2; exit 2; }
done

deb=${1:-}
if [ -z "$deb" ]; then deb=$(bash "$root_dir/scripts/package.sh" | tail -1); fi
deb=$(realpath "$deb")
package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)

work=$(mktemp -d /var/tmp/vt-deb-test.XXXXXX)
root=$work/root
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -s "$base" ]; then
  echo "deb_install_test: making the Debian 12 base root (once)"
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log" >&2; exit 1; }
  tar -C "$work/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/base"
fi
mkdir "$root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"

in_root() { chroot "$root" env -i HOME=/root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
failures=0
check() {  # check DESCRIPTION COMMAND...: runs the command, counts a failure
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}

in_root find / -xdev \( -path /proc -o -path /tmp -o -path /var/cache -o -path /var/lib/apt/lists \) -prune \
  -o -print | sort >"$work/before.txt"
cp "$deb" "$root/tmp/$package.deb"
echo "deb_install_test: installing $package $version and its dependencies"
in_root apt-get update -qq >"$work/apt.log" 2>&1
# As a user would: dependencies and recommended packages (the encoders) come along.
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$package.deb" \
     >>"$work/apt.log" 2>&1 </dev/null; then
  tail -30 "$work/apt.log" >&2
  exit 1
fi
in_root dpkg-query -L "$package" | sort -u >"$work/files.txt"

check "velotool --version" test "$(in_root velotool --version)" = "Velotune Pro $version"
check "vltext --version" test "$(in_root vltext --version)" = "Velotune Pro $version"
check "the encoders came along as recommended" in_root sh -c 'command -v lame >/dev/null && command -v oggenc >/dev/null'
check "the Qt SVG plugin is installed" test -e "$root/usr/lib/x86_64-linux-gnu/qt6/plugins/imageformats/libqsvg.so"
check "the manual pages are in place" test -s "$root/usr/share/man/man1/velotool.1.gz" -a -s "$root/usr/share/man/man1/vltext.1.gz"

# A batch conversion from the installed files: 4 s at +25 % tempo take 3.2 s.
mkdir -p "$root/tmp/in"
sox -q -n -r 44100 -c 2 -b 16 "$root/tmp/in/tone.wav" synth 4.0 sine 440 gain -6
for format in MP3 WAV; do
  ext=${format,,}
  status=0
  in_root velotool -run -tempo=25 "-output_format=$format" "-output_dir=/tmp/out-$ext" /tmp/in \
    >"$work/run-$ext.log" 2>&1 || status=$?
  check "-run to $format ends with 0 (got $status)" test "$status" -eq 0
  out=$root/tmp/out-$ext/tone.$ext
  seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out" 2>/dev/null || echo 0)
  check "-run to $format writes 3.2 s (got $seconds)" awk -v s="$seconds" 'BEGIN { exit !(s > 3.1 && s < 3.35) }'
done

# The window starts from the installed files (offscreen: no X server here) and stays up.
status=0
in_root env WAYLAND_DISPLAY=none QT_QPA_PLATFORM=offscreen timeout 8 velotool /tmp/in/tone.wav \
  >"$work/window.log" 2>&1 || status=$?
check "the window runs until stopped (status $status, 124 = stopped by timeout)" test "$status" -eq 124

echo "deb_install_test: purging $package"
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$package" >>"$work/apt.log" 2>&1 </dev/null; then
  tail -30 "$work/apt.log" >&2
  exit 1
fi
check "the package is gone from dpkg's database" sh -c "! chroot '$root' dpkg-query -W '$package' 2>/dev/null"
left=()
while IFS= read -r path; do
  [ -e "$root$path" ] || [ -L "$root$path" ] || continue
  # A folder that stays must be another package's or have been there before.
  if [ -d "$root$path" ] && { in_root dpkg-query -S "$path" >/dev/null 2>&1 || grep -qxF "$path" "$work/before.txt"; }; then
    continue
  fi
  left+=("$path")
done <"$work/files.txt"
check "no file of the package is left (${#left[@]} left: ${left[*]:-none})" test "${#left[@]}" -eq 0

echo "deb_install_test: $(wc -l <"$work/files.txt") paths installed and removed, $failures failure(s), $(($(date +%s) - started)) s"
[ "$failures" -eq 0 ]
