#!/usr/bin/env bash
# The completion of tonarik-convert in bash, with bash-completion loaded:
# options, each option's names, files. Usage: completion_test.sh COMPLETION TOOL
set -euo pipefail
completion=$1
tool=$2
source /usr/share/bash-completion/bash_completion
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/melody.txt" "$work/melody.mid"
mkdir "$work/out"
cd "$work"

# What bash offers for the command line typed so far (the last word is
# being completed).
complete_line() {
  COMP_WORDS=("$tool" "$@")
  COMP_CWORD=$(($# ))
  COMP_LINE="$tool $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _tonarik_convert_help_text=
  _tonarik_convert "$tool" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

failures=0
expect() {
  local expected=$1
  shift
  local got
  got=$(complete_line "$@")
  if [[ $got != "$expected" ]]; then
    echo "completing '$*': expected '$expected', got '$got'" >&2
    failures=$((failures + 1))
  fi
}

expect "--input-encoding " --inp
expect "--output --output-dir " --outp
expect "--tempo --title --to --track --tune " --t
expect "cp932 utf-8 " --input-encoding ""
expect "sine square " --wave s
expect "abc audio code midi mml musicxml rtttl " --from ""
expect "mid mml mp3 musicxml mxl " --to m
expect "melody.mid melody.txt " --check mel
expect "out " -O o
exit $((failures > 0))
