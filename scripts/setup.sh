#!/usr/bin/env bash
# Installs, from Debian's packages, everything Velotune Pro needs to build, run and test.
# Idempotent and quick when everything is present. Works as root or through sudo.
#   --with-windows   also the mingw-w64 cross compilers, Wine (64- and 32-bit) and widl,
#                    needed to build and test the Windows context-menu extension.
set -euo pipefail

with_windows=0
for arg in "$@"; do
  case "$arg" in
    --with-windows) with_windows=1 ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "setup.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev libqt6svg6 qt6-gtk-platformtheme
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libsoundtouch-dev soundstretch librubberband-dev rubberband-cli libtag1-dev libsdl2-dev
  libebur128-dev
  pulseaudio pulseaudio-utils libpulse-dev
  libgtest-dev libgmock-dev
  lame vorbis-tools ffmpeg sox espeak-ng
  xvfb xauth xdotool desktop-file-utils time parallel
  dpkg-dev librsvg2-bin appstream man-db dbus-daemon debootstrap x11-utils
  clang libclang-rt-14-dev
  qt6-tools-dev
  qt6-l10n-tools
  qt6-translations-l10n
  python3
  python3-mutagen
  aubio-tools
)
windows_packages=(
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64
  wine wine64 wine32:i386 wine64-tools
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

missing=()
want=("${packages[@]}")
[ "$with_windows" -eq 1 ] && want+=("${windows_packages[@]}")
for p in "${want[@]}"; do
  # dpkg-query answers for an architecture-qualified name such as wine32:i386 too.
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup.sh: all packages present"
  exit 0
fi

echo "setup.sh: installing ${missing[*]}"
if [ "$with_windows" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
