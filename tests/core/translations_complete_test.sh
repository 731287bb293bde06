#!/usr/bin/env bash
# Every text the programs mark for translation has a finished translation in every
# translations/*.ts, with the same placeholders as its English source, and no .ts holds a text
# the sources no longer have. The tree's files are read, never changed.
#   translations_complete_test.sh SOURCE_DIR LUPDATE LRELEASE FOLDER...
set -uo pipefail
source_dir=$(realpath "$1")
lupdate=$2
lrelease=$3
folders=("${@:4}")
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-translations.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The same files as the build's update_translations target takes: the folders it names.
[ "${#folders[@]}" -gt 0 ] || fail "no source folders named"
sources=()
for folder in "${folders[@]}"; do
  while IFS= read -r file; do sources+=("$file"); done < <(find "$source_dir/$folder" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) | sort)
done

shopt -s nullglob
ts_files=("$source_dir"/translations/*.ts)
[ "${#ts_files[@]}" -gt 0 ] || fail "no translations/*.ts"
for ts in "${ts_files[@]}"; do
  name=$(basename "$ts")
  cp "$ts" "$work/$name"
  # A text the sources have and the file lacks shows as "new"; one the file has and the sources
  # lack is dropped, so that the copy differs from the file.
  report=$("$lupdate" -no-obsolete -locations none "${sources[@]}" -ts "$work/$name" 2>&1)
  new=$(sed -n 's/.*Found [0-9]* source text(s) (\([0-9]*\) new.*/\1/p' <<<"$report")
  [ "$new" = "0" ] || fail "$name lacks $new text(s) of the sources; run: cmake --build build --target update_translations"$'\n'"$report"
  cmp -s "$ts" "$work/$name" || fail "$name is not as update_translations leaves it (a text the sources no longer have, or one missing):"$'\n'"$(diff "$ts" "$work/$name" | head -20)"
  release=$("$lrelease" "$ts" -qm "$work/${name%.ts}.qm" 2>&1)
  grep -q '(\([0-9]*\) finished and 0 unfinished)' <<<"$release" || fail "$name has unfinished translations:"$'\n'"$release"
  ! grep -q 'Ignored' <<<"$release" || fail "$name: $release"
  # The same placeholders (%1, %2, %v, %filename...) in the translation as in the source.
  python3 - "$ts" <<'PY' || failed=1
import html, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
bad = []
for source, translation in re.findall(r"<source>(.*?)</source>\s*<translation>(.*?)</translation>", text, re.S):
    marks = lambda s: sorted(re.findall(r"%(?:\d+|[a-z]+)", html.unescape(s)))
    if marks(source) != marks(translation):
        bad.append("%r -> %r" % (html.unescape(source)[:60], html.unescape(translation)[:60]))
for line in bad:
    print("FAIL: placeholders differ: " + line, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
done
[ "$failed" -eq 0 ] && echo "every text translated in ${#ts_files[@]} file(s)"
exit "$failed"
