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

# A temporary folder that exists but cannot be written: without write permission, and for
# root, which ignores that, immutable as well where the system allows it.
locked="$drive_c/vt locked temp $bits"
unlock() {
  chattr -i "$locked" 2>/dev/null || true
  chmod 0755 "$locked"
}
mkdir -p "$locked"
trap unlock EXIT
chmod 0555 "$locked"
if touch "$locked/probe" 2>/dev/null; then
  rm -f "$locked/probe"
  chattr +i "$locked" 2>/dev/null || true
fi
if touch "$locked/probe" 2>/dev/null; then
  rm -f "$locked/probe"
else
  export VT_LOCKED_TEMP="C:\\vt locked temp $bits\\"
fi

$run regsvr32 /s "$win_dll" || fail "regsvr32 $win_dll exited with $?"
trap 'unlock; $run regsvr32 /u /s "$win_dll" || true' EXIT

$run "C:\\$folder\\vltext_com_test.exe" || fail "the COM test program reported failures"
exit $((failures > 0))
