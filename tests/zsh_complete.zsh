#!/usr/bin/env zsh
# Prints, one per line, what zsh's completion system offers for the last word
# of the command line "pairscan WORD...", with the _pairscan found in FOLDER.
# An interactive zsh on a pseudo-terminal gets the line and a Tab; its compadd
# prints every match that passes the matching before adding it, and once
# completion is done the shell leaves.
#
# Usage: zsh tests/zsh_complete.zsh FOLDER DUMP WORD...
# DUMP is the file where compinit keeps the functions it found, so that the
# runs after the first start at once.

emulate -L zsh
folder=$1
dump=$2
shift 2
zmodload zsh/zpty || exit 2

zpty complete zsh -f -i
zpty -w complete "PROMPT='' RPROMPT=''"
zpty -w complete "fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -d ${(q)dump}"
zpty -w complete 'bindkey "^I" complete-word'
# The marks are upper-cased when printed, so the echo of this line is no mark.
zpty -w complete 'completion_mark() { print -r -- "<<${(U):-mark}>>"; }'
zpty -w complete 'compprefuncs=(completion_mark); comppostfuncs=(completion_mark exit)'
zpty -w complete 'compadd() {
  if [[ ${argv[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a matches
  local -A given
  zparseopts -E -A given p: s:
  builtin compadd -O matches "$@"
  (( $#matches )) || return 1
  local match
  for match in $matches; do print -r -- "${(U):-match}:${given[-p]}$match${given[-s]}"; done
  builtin compadd "$@"
}'
zpty -w complete "pairscan ${(j: :)${(q)@}}"$'\t'

integer marks=0
while zpty -r complete line; do
  line=${${line//$'\r'/}%$'\n'}
  if [[ $line == *'<<MARK>>'* ]]; then
    (( ++marks == 2 )) && break
  elif (( marks == 1 )) && [[ $line == MATCH:* ]]; then
    print -r -- ${line#MATCH:}
  fi
done
zpty -d complete
(( marks == 2 ))
