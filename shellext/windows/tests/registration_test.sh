#!/usr/bin/env bash
# Registers and unregisters both builds of the extension with regsvr32 under Wine and
# shows, with reg query, every registry entry they make: the 64-bit build in the 64-bit
# view and the 32-bit build in the 32-bit view, installed side by side in one folder.
#   registration_test.sh BIN_DIR_32 BIN_DIR_64
source "$(dirname "$0")/wine_env.sh"

bin32=$1
bin64=$2
folder="Velotune Pro"
mkdir -p "$drive_c/$folder"
cp "$bin32/VLTExt.dll" "$bin64/VLTExt64.dll" "$drive_c/$folder/"
cp "$bin32/volatile_key.exe" "$drive_c/$folder/volatile_key32.exe"
cp "$bin64/volatile_key.exe" "$drive_c/$folder/volatile_key64.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

approved='HKLM\Software\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved'

# The identities of one build: name, class id, type library id, interface id, type
# library description, platform key of the type library.
select_build() {
  if [ "$1" = 32 ]; then
    name=VLTExt clsid='{5E0D3A71-2B94-4C6E-9F18-0A7B3C4D2E61}'
    libid='{2A6E4F19-C3D7-4B85-A0E1-6D9C8B7F3E24}' iid='{8A41C2D7-3E5F-4B09-9D6A-27F1E0B4C853}'
    libdesc='VLTExt 1.0 Type Library' platform=win32 run=wine32 view=/reg:32
  else
    name=VLTExt64 clsid='{7F2C9B40-8D15-4A3E-B6C2-1E9F0D4A5B73}'
    libid='{9C1B5D82-E4A6-4F37-8B29-3F0E7A6D1C58}' iid='{4C7E2B95-D016-4A8F-B3E2-9F05A61D7C38}'
    libdesc='VLTExt64 1.0 Type Library' platform=win64 run=wine64 view=/reg:64
  fi
  dll="C:\\$folder\\$name.dll"
}

# The keys a build owns, one reg query each; the Approved entry is a single value.
queries() {
  printf '%s\n' "HKCR\\$name.VLTShlExt.1" "HKCR\\$name.VLTShlExt" "HKCR\\CLSID\\$clsid" \
    "HKCR\\mp3file\\ShellEx\\ContextMenuHandlers\\$clsid" \
    "HKCR\\SoundRec\\ShellEx\\ContextMenuHandlers\\$clsid" \
    "HKCR\\Folder\\ShellEx\\ContextMenuHandlers\\$clsid" \
    "HKCR\\TypeLib\\$libid" "HKCR\\Interface\\$iid" "APPROVED"
}

# Runs every query of the selected build in its registry view (in parallel: each Wine
# command costs a process start) and prints their outputs in order, blank lines dropped;
# a key or value that does not exist shows as "(missing)".
query_into() {  # output-file status-file reg-query-arguments...
  local out=$1 status_file=$2 status=0
  shift 2
  $run reg query "$@" >"$out" 2>&1 || status=$?
  echo $status >"$status_file"
}

dump() {
  local i=0 key
  rm -f "$work"/q* "$work"/rc*
  while IFS= read -r key; do
    if [ "$key" = APPROVED ]; then
      query_into "$work/q$i" "$work/rc$i" "$approved" /v "$clsid" $view &
    else
      query_into "$work/q$i" "$work/rc$i" "$key" /s $view &
    fi
    i=$((i + 1))
  done < <(queries)
  wait
  i=0
  while IFS= read -r key; do
    echo "> $key"
    if [ "$(cat "$work/rc$i")" = 0 ]; then
      tr -d '\r' <"$work/q$i" | sed '/^$/d'
    else
      echo "(missing)"
    fi
    i=$((i + 1))
  done < <(queries)
}

# What reg query shows for a registered build (a queried key without values of its own
# prints no line for itself, only its subkeys, so an empty handler key shows nothing).
expected_registered() {
  local cls="HKEY_CLASSES_ROOT\\CLSID\\$clsid" lib="HKEY_CLASSES_ROOT\\TypeLib\\$libid"
  local itf="HKEY_CLASSES_ROOT\\Interface\\$iid" sz='    (Default)    REG_SZ    '
  cat <<EOF
> HKCR\\$name.VLTShlExt.1
HKEY_CLASSES_ROOT\\$name.VLTShlExt.1
${sz}VLTShlExt Class
HKEY_CLASSES_ROOT\\$name.VLTShlExt.1\\CLSID
${sz}$clsid
> HKCR\\$name.VLTShlExt
HKEY_CLASSES_ROOT\\$name.VLTShlExt
${sz}VLTShlExt Class
HKEY_CLASSES_ROOT\\$name.VLTShlExt\\CLSID
${sz}$clsid
HKEY_CLASSES_ROOT\\$name.VLTShlExt\\CurVer
${sz}$name.VLTShlExt.1
> HKCR\\CLSID\\$clsid
$cls
${sz}VLTShlExt Class
$cls\\InprocServer32
${sz}$dll
    ThreadingModel    REG_SZ    Apartment
$cls\\ProgID
${sz}$name.VLTShlExt.1
$cls\\Programmable
$cls\\TypeLib
${sz}$libid
$cls\\VersionIndependentProgID
${sz}$name.VLTShlExt
> HKCR\\mp3file\\ShellEx\\ContextMenuHandlers\\$clsid
> HKCR\\SoundRec\\ShellEx\\ContextMenuHandlers\\$clsid
> HKCR\\Folder\\ShellEx\\ContextMenuHandlers\\$clsid
> HKCR\\TypeLib\\$libid
$lib\\1.0
${sz}$libdesc
$lib\\1.0\\409
$lib\\1.0\\409\\$platform
${sz}$dll
$lib\\1.0\\FLAGS
${sz}8
$lib\\1.0\\HELPDIR
${sz}C:\\$folder
> HKCR\\Interface\\$iid
$itf
${sz}IVLTShlExt
$itf\\ProxyStubClsid
${sz}{00020424-0000-0000-C000-000000000046}
$itf\\ProxyStubClsid32
${sz}{00020424-0000-0000-C000-000000000046}
$itf\\TypeLib
${sz}$libid
    Version    REG_SZ    1.0
> APPROVED
HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved
    $clsid    REG_SZ    Velotune's Shell Extension
EOF
}

# The parents of the handler keys are NoRemove keys: they stay after unregistering.
check_handler_parents() {
  local c
  for c in mp3file SoundRec Folder; do
    $run reg query "HKCR\\$c\\ShellEx\\ContextMenuHandlers" $view >/dev/null 2>&1 ||
      fail "$name: $c\\ShellEx\\ContextMenuHandlers is gone"
  done
}

expected_absent() {
  local key
  while IFS= read -r key; do printf '> %s\n(missing)\n' "$key"; done < <(queries)
}

# Everything a registration of the selected build may touch, as reg export writes it (in
# UTF-8, one section per key); the file classes are exported whole, parents and all.
export_all() {
  local key i=0
  for key in "HKCR\\$name.VLTShlExt.1" "HKCR\\$name.VLTShlExt" "HKCR\\CLSID\\$clsid" \
    'HKCR\mp3file' 'HKCR\SoundRec' 'HKCR\Folder' "HKCR\\TypeLib\\$libid" \
    "HKCR\\Interface\\$iid" "$approved"; do
    echo "> $key"
    if $run reg export "$key" "C:\\export$i.reg" /y $view >/dev/null 2>&1; then
      iconv -f UTF-16 -t UTF-8 "$drive_c/export$i.reg" | tr -d '\r' | sed '/^$/d'
    else
      echo "(missing)"
    fi
    rm -f "$drive_c/export$i.reg"
    i=$((i + 1))
  done
}

compare() {  # label expected actual
  if ! diff -u "$2" "$3" >"$work/diff"; then
    fail "$1"
    cat "$work/diff" >&2
  fi
}

regsvr() {  # expected-exit-status regsvr32-arguments...
  local want=$1 status=0
  shift
  $run regsvr32 "$@" >/dev/null 2>&1 || status=$?
  if [ "$want" = 0 ] && [ $status -ne 0 ]; then fail "regsvr32 $* exited with $status"; fi
  if [ "$want" != 0 ] && [ $status -eq 0 ]; then fail "regsvr32 $* succeeded"; fi
}

echo "== registering both builds side by side"
for bits in 64 32; do
  select_build $bits
  regsvr 0 /s "$dll"
done
for bits in 64 32; do
  select_build $bits
  dump >"$work/registered$bits"
  echo "-- $name.dll, reg query $view:"
  cat "$work/registered$bits"
  expected_registered >"$work/expected$bits"
  compare "$name: registry entries after registering" "$work/expected$bits" "$work/registered$bits"
done

echo "== registering again over stale entries: the ForceRemove keys are rebuilt"
for bits in 64 32; do
  select_build $bits
  $run reg add "HKCR\\CLSID\\$clsid" /v Stale /d x /f $view >/dev/null 2>&1
  $run reg add "HKCR\\CLSID\\$clsid\\Stale" /f $view >/dev/null 2>&1
  $run reg add "HKCR\\CLSID\\$clsid\\Programmable\\Stale" /f $view >/dev/null 2>&1
  $run reg add "HKCR\\Folder\\ShellEx\\ContextMenuHandlers\\$clsid\\Stale" /f $view >/dev/null 2>&1
  regsvr 0 /s "$dll"
  dump >"$work/again$bits"
  compare "$name: registering twice differs from registering once" \
    "$work/registered$bits" "$work/again$bits"
done

echo "== unregistering the 64-bit build leaves the 32-bit one intact"
select_build 64
regsvr 0 /u /s "$dll"
dump >"$work/unregistered64"
expected_absent >"$work/absent64"
compare "$name: entries left after unregistering" "$work/absent64" "$work/unregistered64"
check_handler_parents
select_build 32
dump >"$work/still32"
compare "VLTExt: entries changed by unregistering VLTExt64" "$work/expected32" "$work/still32"

echo "== unregistering the 32-bit build"
regsvr 0 /u /s "$dll"
dump >"$work/unregistered32"
expected_absent >"$work/absent32"
compare "$name: entries left after unregistering" "$work/absent32" "$work/unregistered32"
check_handler_parents

echo "== a registration that fails at the type library leaves the registry as it was"
# The type-library loader refuses a library path past the classic limit.
deep="$folder/deep"
while [ ${#deep} -lt 280 ]; do deep="$deep/a long folder name"; done
mkdir -p "$drive_c/$deep"
cp "$bin32/VLTExt.dll" "$bin64/VLTExt64.dll" "$drive_c/$deep/"
for bits in 64 32; do
  select_build $bits
  deep_dll="C:\\${deep//\//\\}\\$name.dll"
  regsvr 1 /s "$deep_dll"
  dump >"$work/refused$bits"
  compare "$name: entries left by a registration that failed" "$work/absent$bits" "$work/refused$bits"
  regsvr 0 /s "$dll"
  regsvr 1 /s "$deep_dll"
  dump >"$work/refused_over$bits"
  compare "$name: a failed registration changed an earlier one" \
    "$work/expected$bits" "$work/refused_over$bits"
  regsvr 0 /u /s "$dll"
done

echo "== a registration that fails halfway over a working one leaves it exactly as it was"
# Below a volatile key no ordinary key can be made: the SoundRec handler key cannot be
# written again, after the program IDs, the class key and the mp3file handler were.
handlers_below_root='SoundRec\ShellEx\ContextMenuHandlers'
for bits in 64 32; do
  select_build $bits
  regsvr 0 /s "$dll"
  $run "C:\\$folder\\volatile_key$bits.exe" on "$handlers_below_root" ||
    fail "$name: could not make the handler folder volatile"
  export_all >"$work/working$bits"
  grep -q 'InprocServer32' "$work/working$bits" || fail "$name: the export shows no registration"
  regsvr 1 /s "$dll"
  export_all >"$work/after_failure$bits"
  compare "$name: a registration that failed halfway changed the earlier one (reg export)" \
    "$work/working$bits" "$work/after_failure$bits"
  regsvr 0 /u /s "$dll"
  $run "C:\\$folder\\volatile_key$bits.exe" off "$handlers_below_root" ||
    fail "$name: could not make the handler folder an ordinary key again"
  dump >"$work/cleared$bits"
  compare "$name: entries left after the failed registration was unregistered" \
    "$work/absent$bits" "$work/cleared$bits"
done

echo "== without the approved-extensions key nothing is registered"
for bits in 64 32; do
  select_build $bits
  $run reg delete "$approved" /f $view >/dev/null 2>&1 || fail "could not delete the Approved key"
  regsvr 1 /s "$dll"
  dump >"$work/denied$bits"
  compare "$name: entries written although the Approved value could not be" \
    "$work/absent$bits" "$work/denied$bits"
  $run reg add "$approved" /f $view >/dev/null 2>&1
done

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all registration checks passed"
