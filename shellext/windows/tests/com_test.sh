#!/usr/bin/env bash
# Registers one build of the extension in the Wine prefix with regsvr32, runs the
# cross-built COM test program against it, and unregisters it again.
#   com_test.sh 32|64 BUILD_BIN_DIR
source "$(dirname "$0")/wine_env.sh"

bits=$1
bin=$2
if [ "$bits" = 32 ]; then dll=VLTExt.dll; run=wine32; else dll=VLTExt64.dll; run=wine64; fi

folder="vt com $bits"
mkdir -p "$drive_c/$folder"
cp "$bin/$dll" "$bin/Velotool.exe" "$bin/vltext_com_test.exe" "$drive_c/$folder/"
win_dll="C:\\$folder\\$dll"

$run regsvr32 /s "$win_dll" || fail "regsvr32 $win_dll exited with $?"
trap '$run regsvr32 /u /s "$win_dll" || true' EXIT

$run "C:\\$folder\\vltext_com_test.exe" || fail "the COM test program reported failures"
exit $((failures > 0))
