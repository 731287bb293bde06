#!/usr/bin/env bash
# Checks the #include lines of the tree against the layer rule and exits 1 on a breach:
# - FFmpeg (libav*/, libsw*/), SDL, SoundTouch, Rubber Band, TagLib and libebur128 headers only in audio/;
# - TagLib headers, spelled <taglib/...> or bare as its pkg-config folder allows (<mpegfile.h>,
#   or "tag.h" where no such file sits beside the includer), only in audio/;
# - Qt Widgets headers (QtWidgets/..., <QWidget>, <QDialog>, ...) only in ui/ and app/;
# - QtGui and QtDBus headers (QtGui/..., <QColor>, <QDBusConnection>, ...) not in core/, which
#   is QtCore only so that the batch program's base needs no display or session bus;
# - a library folder includes only its own folder and the layers below it
#   (core < audio < conversion < ui < app; shellext over core), never through "../".
# tests/<folder>/ and bench/<folder>/ count as <folder>/: a test may include what it tests.
#
# Usage: check_layers.sh [SOURCE_ROOT [QT_INCLUDE_ROOT [TAGLIB_INCLUDE_DIR]]]
# QT_INCLUDE_ROOT holds QtWidgets/ and QtCore/; TAGLIB_INCLUDE_DIR holds TagLib's headers
# (tag.h, mpegfile.h, ...); without them the usual places are tried.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
qt=${2:-}
taglib=${3:-}
if [ -z "$qt" ]; then
  for d in /usr/include/*/qt6 /usr/include/qt6 /usr/lib/qt6/include; do
    if [ -d "$d/QtWidgets" ]; then qt=$d; break; fi
  done
fi

# Every header of the widget modules, less the forwarding headers that other modules own
# (Qt 6 moved QAction and QShortcut to QtGui and left qaction.h behind in QtWidgets).
widget_modules='QtWidgets|QtOpenGLWidgets|QtSvgWidgets|QtPrintSupport|QtQuickWidgets'
declare -A widget_header=()
if [ -n "$qt" ] && [ -d "$qt/QtWidgets" ]; then
  declare -A other_header=()
  for d in "$qt"/Qt*/; do
    m=${d%/}; m=${m##*/}
    [[ $m =~ ^($widget_modules)$ ]] && continue
    for f in "$d"*; do h=${f##*/}; other_header[$h]=1; done
  done
  for d in "$qt"/Qt*/; do
    m=${d%/}; m=${m##*/}
    [[ $m =~ ^($widget_modules)$ ]] || continue
    for f in "$d"*; do
      h=${f##*/}
      [ -f "$f" ] && [ -z "${other_header[$h]:-}" ] && widget_header[$h]=1
    done
  done
else
  # Without Qt's headers at hand, the widget classes this program is likeliest to use.
  for h in QApplication QWidget QDialog QMainWindow QMessageBox QPushButton QLabel QLineEdit \
           QCheckBox QComboBox QSlider QSpinBox QProgressBar QTreeView QTableView QListView \
           QHeaderView QBoxLayout QVBoxLayout QHBoxLayout QGridLayout QFormLayout QMenu \
           QMenuBar QToolBar QStatusBar QFileDialog QTabWidget QGroupBox QTextEdit \
           QPlainTextEdit QAbstractItemView QStyle QSystemTrayIcon QScrollArea QSplitter; do
    widget_header[$h]=1
  done
fi

# The headers of the modules core/ may not use, less those QtCore also holds.
gui_modules='QtGui|QtDBus'
declare -A gui_header=()
if [ -n "$qt" ] && [ -d "$qt/QtGui" ]; then
  for d in "$qt"/Qt*/; do
    m=${d%/}; m=${m##*/}
    [[ $m =~ ^($gui_modules)$ ]] || continue
    for f in "$d"*; do
      h=${f##*/}
      [ -f "$f" ] && [ ! -e "$qt/QtCore/$h" ] && gui_header[$h]=1
    done
  done
else
  for h in QGuiApplication QColor QPalette QFont QFontMetrics QIcon QPixmap QImage QPainter \
           QPen QBrush QCursor QKeySequence QKeyEvent QMouseEvent QAction QShortcut QScreen \
           QWindow QClipboard QDesktopServices QStandardItemModel QValidator QRegion \
           QDBusConnection QDBusMessage QDBusInterface QDBusReply QDBusArgument \
           QDBusAbstractAdaptor QDBusVariant QDBusObjectPath QDBusPendingCall; do
    gui_header[$h]=1
  done
fi

# TagLib's headers by their bare names, as its include folder lets them be spelled.
if [ -z "$taglib" ]; then
  taglib=$(pkg-config --variable=includedir taglib 2>/dev/null || true)
  [ -n "$taglib" ] && taglib=$taglib/taglib
fi
declare -A taglib_header=()
if [ -n "$taglib" ] && [ -f "$taglib/tag.h" ]; then
  for f in "$taglib"/*; do taglib_header[${f##*/}]=1; done
else
  for h in taglib.h tag.h fileref.h tfile.h tstring.h tbytevector.h tpropertymap.h \
           mpegfile.h flacfile.h vorbisfile.h opusfile.h mp4file.h asffile.h wavfile.h \
           id3v1tag.h id3v2tag.h xiphcomment.h apetag.h attachedpictureframe.h; do
    taglib_header[$h]=1
  done
fi

# The layers each library folder may include, its own among them.
declare -A may_include=(
  [core]="core"
  [audio]="core audio"
  [conversion]="core audio conversion"
  [ui]="core audio conversion ui"
  [app]="core audio conversion ui app"
  [shellext]="core shellext"
)
layer_re='^(core|audio|conversion|ui|app|shellext)/'
audio_lib_re='^(lib(av|sw)[a-z0-9_]*/|libpostproc/|SDL2?/|SDL(_[A-Za-z0-9_]+)?\.h$|soundtouch/|rubberband/|taglib/|ebur128\.h$|(SoundTouch|BPMDetect|FIFOSampleBuffer|FIFOSamplePipe|STTypes|soundtouch_config)\.h$)'

failures=0
fail() {
  echo "layer rule: $1" >&2
  failures=$((failures + 1))
}

cd "$root"
while IFS= read -r hit; do
  rel=${hit%%:*}
  rest=${hit#*:}
  lineno=${rest%%:*}
  line=${rest#*:}
  rel=${rel#./}
  [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\<\"]([^\>\"]+)[\>\"]) ]] || continue
  spelled=${BASH_REMATCH[1]}
  inc=${BASH_REMATCH[2]}
  top=${rel%%/*}
  zone=$top
  library=1
  if [ "$top" = tests ] || [ "$top" = bench ]; then
    sub=${rel#*/}
    zone=${sub%%/*}
    [ "$zone" = "$sub" ] && zone=$top
    library=0
  elif [ -z "${may_include[$top]:-}" ]; then
    library=0
  fi
  where="$rel:$lineno: #include $spelled"
  if [[ $inc =~ $audio_lib_re ]] && [ "$zone" != audio ]; then
    fail "$where: FFmpeg, SDL, SoundTouch and TagLib headers belong in audio/ only"
  elif [ -n "${taglib_header[$inc]:-}" ] && [ "$zone" != audio ] &&
       { [[ $spelled == \<* ]] || [ ! -e "$(dirname "$rel")/$inc" ]; }; then
    fail "$where: FFmpeg, SDL, SoundTouch and TagLib headers belong in audio/ only"
  fi
  base=${inc##*/}
  if [ "$zone" = core ] &&
     { [[ $inc =~ ^($gui_modules)(/|$) ]] || [ -n "${gui_header[$base]:-}" ]; }; then
    fail "$where: QtGui and QtDBus headers do not belong in core/"
  fi
  if { [[ $inc =~ ^($widget_modules)(/|$) ]] || [ -n "${widget_header[$base]:-}" ]; } &&
     [ "$zone" != ui ] && [ "$zone" != app ]; then
    fail "$where: Qt Widgets headers belong in ui/ and app/ only"
  fi
  if [ "$library" = 1 ]; then
    if [[ $inc == *../* ]]; then
      fail "$where: a library includes its own and lower layers' headers by folder, not through ../"
    elif [[ $inc =~ $layer_re ]] && [[ " ${may_include[$top]} " != *" ${BASH_REMATCH[1]} "* ]]; then
      fail "$where: $top/ may include only ${may_include[$top]}"
    fi
  fi
done < <(grep -rnE --exclude-dir=.git --exclude-dir='build*' --exclude-dir=CMakeFiles \
           --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
           '^[[:space:]]*#[[:space:]]*include' . || true)

if [ "$failures" -gt 0 ]; then
  echo "layer rule: $failures include(s) break it" >&2
  exit 1
fi
echo "layer rule: every include keeps to its layer"
