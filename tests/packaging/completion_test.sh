#!/usr/bin/env bash
# The bash completion of velotool and vltext: the script loads in a plain bash, binds both
# commands, and completes switches, the values after "=" (-output_format= above all) and paths,
# with "=" breaking words as in bash's default and without.
#   completion_test.sh COMPLETION_SCRIPT
set -uo pipefail
export LC_ALL=C
script=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/sub" "$work/two words"
touch "$work/a.mp3" "$work/B.WAV" "$work/c.txt" "$work/list.txt"

# One case: the line before the cursor, the words bash would offer (sorted, "|" between),
# and whether "=" breaks words.
cases=(
  "velotool -output_format=|AAC|FLAC|M4A|M4B|MP3|MP4|OGG|OPUS|PCM|WAV"
  "velotool -output_format=m|M4A|M4B|MP3|MP4"
  "velotool --OUTPUT_FORMAT=w|WAV"
  "velotool -run -tempo=5 -output_format=O|OGG|OPUS"
  "velotool -engine=|hq|standard"
  "velotool -overwrite=re|rename|replace"
  "velotool -mono=|0|1"
  "velotool -outp|-output_dir=|-output_format="
  "velotool --ver|--version"
  "velotool -r|-run"
  "velotool -tempo=|"
  "velotool -output_dir=s|sub"
  "velotool |B.WAV|a.mp3|sub|two words"
  "velotool @l|@list.txt"
  "velotool -- -o|"
  "vltext --reg|--register"
  "vltext a.mp3 --reg|"
)

failures=0
for breaks in with without; do
  for case in "${cases[@]}"; do
    line=${case%%|*}
    expected=${case#*|}
    got=$(cd "$work" && BREAKS=$breaks LINE=$line bash --norc --noprofile -c '
      source "$1" || exit 90
      [ "$BREAKS" = without ] && COMP_WORDBREAKS=${COMP_WORDBREAKS//=/}
      COMP_LINE=$LINE
      COMP_POINT=${#LINE}
      # The words as bash splits them: at blanks, and "=" a word of its own where it breaks.
      words=()
      for w in $LINE; do
        if [[ $COMP_WORDBREAKS == *=* && $w == *=* ]]; then
          words+=("${w%%=*}" "=")
          rest=${w#*=}
          [ -n "$rest" ] && words+=("$rest")
        else
          words+=("$w")
        fi
      done
      [[ $LINE == *" " || $LINE == *= ]] && words+=("")
      COMP_WORDS=("${words[@]}")
      COMP_CWORD=$((${#words[@]} - 1))
      function=$(complete -p "${words[0]}" | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
      [ -n "$function" ] || exit 91
      "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd "|"
    ' bash "$script")
    status=$?
    # Without "=" breaking words bash replaces the whole word: the switch comes back with it.
    want=$expected
    if [ "$breaks" = without ] && [[ $line == *=* ]] && [ -n "$expected" ]; then
      last=${line##* }
      want=$(tr '|' '\n' <<<"$expected" | sed "s|^|${last%%=*}=|" | sort | paste -sd '|')
    fi
    if [ "$status" -ne 0 ] || [ "$got" != "$want" ]; then
      echo "FAIL ($breaks '=' breaking words) '$line': got '$got' (status $status), want '$want'" >&2
      failures=$((failures + 1))
    fi
  done
done
if [ "$failures" -gt 0 ]; then
  echo "$failures completion case(s) failed" >&2
  exit 1
fi
echo "completion: ${#cases[@]} cases pass with and without '=' breaking words"
