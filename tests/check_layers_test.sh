#!/usr/bin/env bash
# The layer check against small trees: each forbidden include alone must fail it with its
# reason, and the allowed ones together must pass. With CMAKE, also the configure-time
# check of cmake/vt_layers.cmake: a link to a higher layer must stop the configuration.
#   check_layers_test.sh SOURCE_ROOT [QT_INCLUDE_ROOT [CMAKE]]
set -uo pipefail
root=$1
check="$root/scripts/check_layers.sh"
qt=${2:-}
cmake=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

tree() {  # file include-line...: a fresh tree holding one file
  rm -rf "$work/tree"
  mkdir -p "$work/tree/$(dirname "$1")"
  local file=$1
  shift
  printf '%s\n' "$@" >"$work/tree/$file"
}

expect() {  # pass|fail label [text the message must hold]
  local want=$1 label=$2 text=${3:-} status=0
  bash "$check" "$work/tree" $qt >"$work/out" 2>&1 || status=$?
  if [ "$want" = pass ] && [ $status -ne 0 ]; then
    echo "FAILED: $label: the check refused an allowed include"; cat "$work/out"
    failures=$((failures + 1))
  elif [ "$want" = fail ] && { [ $status -ne 1 ] || ! grep -qF -- "$text" "$work/out"; }; then
    echo "FAILED: $label: status $status, expected 1 with \"$text\""; cat "$work/out"
    failures=$((failures + 1))
  fi
}

audio_only="FFmpeg, SDL, SoundTouch and TagLib headers belong in audio/ only"
widgets_only="Qt Widgets headers belong in ui/ and app/ only"
not_in_core="QtGui and QtDBus headers do not belong in core/"
while IFS='|' read -r file include text; do
  tree "$file" "#include <QString>" "$include"
  expect fail "$file: $include" "$text"
done <<EOF
core/a.cpp|#include <libavformat/avformat.h>|$audio_only
conversion/a.h|#include <libswresample/swresample.h>|$audio_only
core/a.cpp|  #  include <libavcodec/avcodec.h>|$audio_only
ui/a.cpp|#include <SDL.h>|$audio_only
app/a.cpp|#include <SDL2/SDL_audio.h>|$audio_only
conversion/a.cpp|#include <SoundTouch.h>|$audio_only
conversion/a.cpp|#include <ebur128.h>|$audio_only
core/a.cpp|#include <soundtouch/BPMDetect.h>|$audio_only
conversion/a.cpp|#include <taglib/mpegfile.h>|$audio_only
tests/core/a_test.cpp|#include <libavutil/opt.h>|$audio_only
conversion/a.cpp|#include <mpegfile.h>|$audio_only
ui/a.cpp|#include <fileref.h>|$audio_only
tests/conversion/a_test.cpp|#include <id3v2tag.h>|$audio_only
ui/a.cpp|#include "tag.h"|$audio_only
core/a.cpp|#include <QtGui/QColor>|$not_in_core
core/a.h|#include <QDBusConnection>|$not_in_core
core/a.cpp|#include <QtDBus>|$not_in_core
core/a.cpp|#include <qcolor.h>|$not_in_core
core/a.cpp|#include <QAction>|$not_in_core
tests/core/a_test.cpp|#include <QGuiApplication>|$not_in_core
core/a.h|#include <QWidget>|$widgets_only
audio/a.cpp|#include <QApplication>|$widgets_only
conversion/a.cpp|#include <QDialog>|$widgets_only
core/a.cpp|#include <QtWidgets/QMainWindow>|$widgets_only
shellext/a.cpp|#include <QtWidgets>|$widgets_only
core/a.cpp|#include <qmessagebox.h>|$widgets_only
tests/conversion/a_test.cpp|#include <QPushButton>|$widgets_only
core/a.cpp|#include "audio/decoding_stream.h"|core/ may include only core
audio/a.cpp|#include "conversion/playlist.h"|audio/ may include only core audio
ui/a.cpp|#include "app/command_line.h"|ui/ may include only
shellext/a.cpp|#include "audio/tempo_stream.h"|shellext/ may include only core shellext
core/a.cpp|#include "../audio/tempo_stream.h"|not through ../
EOF

# Allowed together: each library's own and lower layers, the outside headers where they belong,
# a test including what it tests, QtGui's QAction (its forwarding header in QtWidgets) above
# core, a project header named like one of TagLib's (by its folder, or beside its includer),
# and QtCore's own headers in core.
rm -rf "$work/tree"
mkdir -p "$work/tree"/{core,audio,conversion,ui,app,shellext,tests/audio,tests/ui,bench/audio}
printf '#include <QString>\n#include <QAbstractTableModel>\n#include <QtCore/QTimer>\n#include "core/file_list.h"\n#include "core/tag.h"\n#include "tag.h"\n' \
  >"$work/tree/core/a.cpp"
: >"$work/tree/core/tag.h"
printf '#include <libavformat/avformat.h>\n#include <SDL.h>\n#include <SoundTouch.h>\n#include <tag.h>\n#include <taglib/mpegfile.h>\n#include "core/a.h"\n' \
  >"$work/tree/audio/a.cpp"
printf '#include <QAction>\n#include "audio/a.h"\n#include "core/a.h"\n' >"$work/tree/conversion/a.cpp"
printf '#include <QDialog>\n#include <QtWidgets/QLabel>\n#include <QColor>\n#include <QDBusConnection>\n#include "conversion/a.h"\n' \
  >"$work/tree/ui/a.cpp"
printf '#include <QApplication>\n#include "ui/a.h"\n#include "conversion/a.h"\n' >"$work/tree/app/a.cpp"
printf '#include "core/a.h"\n#include "shellext/a.h"\n' >"$work/tree/shellext/a.cpp"
printf '#include <libavcodec/avcodec.h>\n#include "tests/support/x.h"\n' >"$work/tree/tests/audio/a_test.cpp"
printf '#include <QPushButton>\n' >"$work/tree/tests/ui/a_test.cpp"
printf '#include <SDL.h>\n' >"$work/tree/bench/audio/a_bench.cpp"
expect pass "allowed includes"

# The link check, in a project of empty libraries named as ours.
configure() {  # pass|fail label extra-cmake-lines [text]
  rm -rf "$work/proj"
  mkdir -p "$work/proj"
  cat >"$work/proj/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(layers LANGUAGES NONE)
include($root/cmake/vt_layers.cmake)
foreach(name vt_core vt_audio vt_conversion vt_ui vt_app vt_shellext velotool vltext)
  add_library(\${name} INTERFACE)
endforeach()
foreach(name PkgConfig::FFMPEG PkgConfig::TAGLIB Qt6::Core Qt6::Gui Qt6::DBus Qt6::Widgets)
  add_library(\${name} INTERFACE IMPORTED)
endforeach()
target_link_libraries(vt_core INTERFACE Qt6::Core)
target_link_libraries(vt_audio INTERFACE vt_core PkgConfig::FFMPEG PkgConfig::TAGLIB)
target_link_libraries(vt_ui INTERFACE vt_conversion Qt6::Widgets Qt6::Gui Qt6::DBus)
target_link_libraries(vt_app INTERFACE vt_ui vt_conversion vt_audio Qt6::Widgets)
target_link_libraries(vt_shellext INTERFACE vt_core)
target_link_libraries(velotool INTERFACE vt_app vt_ui vt_audio)
target_link_libraries(vltext INTERFACE vt_shellext)
$3
vt_check_layers()
CMAKE
  local status=0
  "$cmake" -S "$work/proj" -B "$work/proj/build" >"$work/out" 2>&1 || status=$?
  if [ "$1" = pass ] && [ $status -ne 0 ]; then
    echo "FAILED: $2: the configuration stopped"; cat "$work/out"
    failures=$((failures + 1))
  elif [ "$1" = fail ] && { [ $status -eq 0 ] || ! grep -qF -- "$4" "$work/out"; }; then
    echo "FAILED: $2: status $status, expected a stop with \"$4\""; cat "$work/out"
    failures=$((failures + 1))
  fi
}
if [ -n "$cmake" ]; then
  configure pass "links to lower layers" ""
  configure fail "core over audio" "target_link_libraries(vt_core INTERFACE vt_audio)" \
    "vt_core links vt_audio, which is not a layer below it"
  configure fail "shellext over conversion" "target_link_libraries(vt_shellext INTERFACE vt_conversion)" \
    "vt_shellext links vt_conversion, which is not a layer below it"
  configure fail "FFmpeg in conversion" "target_link_libraries(vt_conversion INTERFACE PkgConfig::FFMPEG)" \
    "vt_conversion links PkgConfig::FFMPEG, which only vt_audio may link"
  configure fail "widgets in core" "target_link_libraries(vt_core INTERFACE Qt6::Widgets)" \
    "vt_core links Qt6::Widgets, which only vt_ui and vt_app may link"
  while IFS='|' read -r label link text; do
    configure fail "$label" "target_link_libraries($link)" "$text"
  done <<EOF
QtGui in core|vt_core INTERFACE Qt6::Gui|vt_core links Qt6::Gui, which vt_core may not link
QtDBus in core|vt_core INTERFACE Qt6::DBus|vt_core links Qt6::DBus, which vt_core may not link
TagLib in conversion|vt_conversion INTERFACE PkgConfig::TAGLIB|vt_conversion links PkgConfig::TAGLIB, which only vt_audio may link
TagLib in shellext|vt_shellext INTERFACE PkgConfig::TAGLIB|vt_shellext links PkgConfig::TAGLIB, which only vt_audio may link
TagLib in the program|velotool INTERFACE PkgConfig::TAGLIB|velotool links PkgConfig::TAGLIB, which only vt_audio may link
audio in the hand-over program|vltext INTERFACE vt_audio|vltext links vt_audio, which is not a layer below it
hand-over under the app|vt_app INTERFACE vt_shellext|vt_app links vt_shellext, which is not a layer below it
EOF
fi

# The tree itself.
bash "$check" "$root" $qt || failures=$((failures + 1))

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the layer check refuses every forbidden include and passes the allowed ones"
