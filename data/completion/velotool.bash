# bash completion for velotool and vltext (installed under both names, so that either
# command loads it on demand).

# The switch being typed may hold "=", which bash splits into words of its own when "=" is in
# COMP_WORDBREAKS: the text before the cursor is read whole instead.
_velotool_current_word() {
  local line=${COMP_LINE:0:COMP_POINT}
  printf '%s' "${line##*[[:space:]]}"
}

# Fills COMPREPLY with the words of $2 that begin with $1, without regard to case.
_velotool_values() {
  local typed=$1 word
  local -a words
  read -r -a words <<<"$2"
  for word in "${words[@]}"; do
    [[ ${word,,} == "${typed,,}"* ]] && COMPREPLY+=("$word")
  done
}

_velotool() {
  COMPREPLY=()
  local cur
  cur=$(_velotool_current_word)
  # After "--" every word is a path.
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  done

  if [[ $cur == -*=* ]]; then
    local key=${cur%%=*} value=${cur#*=}
    key=${key#-}
    key=${key#-}
    case ${key,,} in
      output_format) _velotool_values "$value" "MP3 OGG AAC MP4 M4A WAV PCM M4B FLAC OPUS" ;;
      engine) _velotool_values "$value" "standard hq" ;;
      content) _velotool_values "$value" "speech music" ;;
      shorten_pauses) _velotool_values "$value" "0.5 1 2 off" ;;
      loudness) _velotool_values "$value" "-14 -16 -19 -23 off" ;;
      overwrite) _velotool_values "$value" "ask skip replace rename" ;;
      playlist | open_folder | normalize | mono) _velotool_values "$value" "0 1" ;;
      output_dir)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$value")
        ;;
      *) return ;;
    esac
    # Bash replaces only the part after the last "=" when "=" breaks words.
    if [[ $COMP_WORDBREAKS != *=* ]]; then
      COMPREPLY=("${COMPREPLY[@]/#/${cur%%=*}=}")
    fi
    return
  fi

  if [[ $cur == -* ]]; then
    local switches="-run -tempo= -pitch= -frequency= -output_format= -output_dir=
      -sequence_length= -seek_window= -overlap_length= -jobs= -engine= -overwrite=
      -playlist= -open_folder= -normalize= -mono= -shorten_pauses= -loudness= -content=
      -- -h --help --version"
    # "--" is taken as "-": offer the form the user began with.
    if [[ $cur == --* ]]; then
      local w doubled=
      for w in $switches; do
        if [[ $w == --* ]]; then doubled+=" $w"; else doubled+=" -$w"; fi
      done
      switches=$doubled
    fi
    mapfile -t COMPREPLY < <(compgen -W "$switches" -- "$cur")
    # A switch that takes a value is completed up to its "=" with no blank after it.
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi

  # Paths: audio files, folders and "@" list files.
  compopt -o filenames 2>/dev/null
  if [[ $cur == @* ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "${cur#@}")
    COMPREPLY=("${COMPREPLY[@]/#/@}")
    return
  fi
  local f
  while IFS= read -r f; do
    if [[ -d $f ]]; then
      COMPREPLY+=("$f")
      continue
    fi
    case ${f,,} in
      *.mp3 | *.ogg | *.wma | *.aac | *.mp4 | *.m4a | *.m4b | *.wav) COMPREPLY+=("$f") ;;
    esac
  done < <(compgen -f -- "$cur")
}

_vltext() {
  COMPREPLY=()
  local cur
  cur=$(_velotool_current_word)
  if [[ $COMP_CWORD -eq 1 && $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--register --unregister --status --help -h --version --" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _velotool velotool
complete -F _vltext vltext
