#!/usr/bin/env bash
# The DLL exports exactly the four COM server functions, undecorated, and imports only
# system DLLs (no mingw runtime such as libgcc_s, libstdc++ or libwinpthread).
#   exports_test.sh OBJDUMP DLL
set -euo pipefail
objdump=$1
dll=$2
failures=0

dump=$("$objdump" -p "$dll")
exports=$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^\s*\[ *[0-9]*\] //p')
expected=$'DllCanUnloadNow\nDllGetClassObject\nDllRegisterServer\nDllUnregisterServer'
echo "exports of $(basename "$dll"):"
printf '  %s\n' $exports
if [ "$exports" != "$expected" ]; then
  echo "FAILED: the exports are not exactly the four COM server functions" >&2
  failures=1
fi

system_dlls=" ADVAPI32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll SHELL32.dll USER32.dll "
imports=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p')
echo "imports:"
printf '  %s\n' $imports
for name in $imports; do
  case "$system_dlls" in
    *" $name "*) ;;
    *) echo "FAILED: imports $name, which is not a system DLL" >&2; failures=1 ;;
  esac
done
[ -n "$imports" ] || { echo "FAILED: no imports found" >&2; failures=1; }
exit $failures
