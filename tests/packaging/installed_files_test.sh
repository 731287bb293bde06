#!/usr/bin/env bash
# What "cmake --install --strip" puts beside the programs, checked as a distribution would:
# desktop-file-validate on every desktop entry, appstreamcli on the metainfo, man -l on both
# manual pages (and every switch of --help in them and in the completion), the PNG icon
# sizes, the file-manager entries for every user, the documents, stripped programs.
#   installed_files_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
export LC_ALL=C.UTF-8
build=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage
prefix=/usr
usr=$stage$prefix

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  exit 1
fi

# Everything a desktop and a distribution look for.
for path in bin/velotool bin/vltext share/applications/velotune-pro.desktop \
  share/metainfo/com.brenvik.velotunepro.metainfo.xml share/man/man1/velotool.1.gz \
  share/man/man1/vltext.1.gz share/bash-completion/completions/velotool \
  share/bash-completion/completions/vltext share/doc/velotune-pro/LICENSE \
  share/doc/velotune-pro/README.md share/doc/velotune-pro/copyright share/doc/velotune-pro/changelog.gz \
  share/kio/servicemenus/velotune-pro.desktop share/nemo/actions/velotune-pro.nemo_action \
  share/icons/hicolor/scalable/apps/velotune-pro.svg share/velotune-pro/translations/velotool_de.qm; do
  [ -s "$usr/$path" ] || fail "$prefix/$path is not installed"
done
cmp -s "$usr/share/doc/velotune-pro/LICENSE" "$source_dir/LICENSE" || fail "the installed LICENSE differs"

# Stripped: no symbol table left in the programs.
for program in velotool vltext; do
  if readelf -S "$usr/bin/$program" 2>/dev/null | grep -q '\.symtab'; then fail "$program is not stripped"; fi
done

# Every desktop entry, without a finding.
entries=0
while IFS= read -r entry; do
  entries=$((entries + 1))
  findings=$(desktop-file-validate "$entry" 2>&1)
  [ -z "$findings" ] || fail "desktop-file-validate ${entry#"$stage"}: $findings"
done < <(find "$stage" -name '*.desktop' | sort)
[ "$entries" -eq 2 ] || fail "expected 2 desktop entries (program, Dolphin), found $entries"
program_entry=$usr/share/applications/velotune-pro.desktop
grep -qx 'StartupWMClass=velotool' "$program_entry" || fail "the program entry has no StartupWMClass=velotool"
grep -qx "Exec=\"$prefix/bin/velotool\" %F" "$program_entry" || fail "the program entry does not run $prefix/bin/velotool"

# The entries for every user are the ones vltext --register writes for one, naming the
# installed vltext (less the registrar's note of the folders it made).
mkdir -p "$work/home/data"
if XDG_DATA_HOME=$work/home/data HOME=$work/home "$usr/bin/vltext" --register; then
  for relative in kio/servicemenus/velotune-pro.desktop nemo/actions/velotune-pro.nemo_action; do
    sed -e "s|$usr/bin/vltext|$prefix/bin/vltext|g" -e '/^# Folders made by vltext --register: /d' \
      "$work/home/data/$relative" >"$work/expected"
    cmp -s "$work/expected" "$usr/share/$relative" || fail "share/$relative differs from the per-user entry"
  done
else
  fail "vltext --register failed"
fi

# AppStream: valid, with a screenshot and release notes, launching the installed entry.
metainfo=$usr/share/metainfo/com.brenvik.velotunepro.metainfo.xml
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
# The metainfo together with the desktop entry and the icons it leads to.
report=$(appstreamcli validate-tree --no-net "$stage" 2>&1) || fail "appstreamcli validate-tree: $report"
grep -q '<launchable type="desktop-id">velotune-pro.desktop</launchable>' "$metainfo" || fail "metainfo launches another entry"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"
grep -q '<release version="[0-9.]*" date="[0-9-]*">' "$metainfo" || fail "metainfo has no release"
grep -A3 '<release ' "$metainfo" | grep -q '<description>' || fail "the release has no notes"

# The switches velotool's --help lists.
mapfile -t switches < <("$build/velotool" --help | grep -oE '^  (-[a-z_-]+=?|-h, --help|--)' |
  sed -E 's/^  //; s/, --help//' | sort -u)
[ "${#switches[@]}" -ge 18 ] || fail "--help lists only ${#switches[@]} switches"
switches+=(--help --version)

# The manual pages render without a warning and carry the sections, the switches, the exit codes.
for page in velotool vltext; do
  text=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>"$work/man.err")
  [ -s "$work/man.err" ] && fail "man -l $page.1: $(cat "$work/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -qx "$section" <<<"$text" || fail "$page(1) has no $section section"
  done
done
velotool_man=$(MANWIDTH=200 man -l "$usr/share/man/man1/velotool.1.gz" 2>/dev/null)
for switch in "${switches[@]}"; do
  grep -qF -- "$switch" <<<"$velotool_man" || fail "velotool(1) lacks $switch"
done
exit_codes=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$velotool_man" | grep -oE '^       [0-9]+' | tr -d ' ' | paste -sd ' ')
[ "$exit_codes" = "0 1 2 3 4 5 6" ] || fail "velotool(1) exit codes are '$exit_codes', not 0 to 6"
vltext_man=$(MANWIDTH=200 man -l "$usr/share/man/man1/vltext.1.gz" 2>/dev/null)
for option in --register --unregister --status --help --version; do
  grep -qF -- "$option" <<<"$vltext_man" || fail "vltext(1) lacks $option"
done

# The completion offers every switch of --help.
completion=$usr/share/bash-completion/completions/velotool
for switch in "${switches[@]}"; do
  [ "$switch" = -h ] && continue
  grep -qF -- " ${switch}" "$completion" || grep -qF -- "\"${switch}" "$completion" || fail "the completion lacks $switch"
done

# PNG icons of the hicolor sizes, each as large as its folder says.
for size in 16 22 24 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/velotune-pro.png
  if [ ! -s "$png" ]; then fail "no ${size}x${size} icon"; continue; fi
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  width=$(od -An -tu4 --endian=big -j16 -N4 "$png" | tr -d ' ')
  height=$(od -An -tu4 --endian=big -j20 -N4 "$png" | tr -d ' ')
  [ "$signature" = 89504e470d0a1a0a ] && [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "${size}x${size} icon is ${width}x${height} (signature $signature)"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed files: every check passes"
