#!/usr/bin/env zsh
# SPDX-License-Identifier: MIT
# zsh-complete.zsh SCRIPT LINE...: the words zsh's completion system offers at the end of
# each LINE once SCRIPT is sourced (after compinit), in an interactive zsh driven through
# zpty: compadd is replaced by a function that writes the words it is given to a file
# instead of adding them. Prints "== N" before the words of the N-th LINE (from 0).
# A SCRIPT whose name starts with '_' is installed instead: its directory goes on $fpath
# before compinit, which autoloads it by its #compdef line.
emulate -L zsh
zmodload zsh/zpty || exit 2
script=${1:A}; shift
out=$(mktemp) || exit 2
trap 'rm -f $out; zpty -d velk 2>/dev/null' EXIT
zpty velk zsh -f -i
zpty -w velk "out=${(q)out}"
if [[ ${script:t} == _* ]]; then
  zpty -w velk "fpath=(${(q)script:h} \$fpath)"
  zpty -w velk 'PS1= PROMPT= RPROMPT=; autoload -Uz compinit; compinit -u -D'
else
  zpty -w velk 'PS1= PROMPT= RPROMPT=; autoload -Uz compinit; compinit -u -D'
  zpty -w velk "source ${(q)script}"
fi
# Calls that store their matches (-O, -A, -D) are the completion system's own: they pass.
zpty -w velk 'compadd() { if [[ ${@[1,(i)(-|--)]} == *-[OAD]\ * ]]; then builtin compadd "$@"; return; fi; local -a __hits; builtin compadd -O __hits "$@"; (($#__hits)) || return 1; print -rl -- $__hits >> $out }'
zpty -w velk '_velk_done() { zle complete-word; print -r -- "::done" >> $out; zle kill-whole-line }; zle -N _velk_done; bindkey "^T" _velk_done'
n=0
for line; do
  : > $out
  zpty -w -n velk "$line"$'\x14'
  for i in {1..200}; do
    grep -qx '::done' $out && break
    sleep 0.05
  done
  print -r -- "== $((n++))"
  grep -vx '::done' $out | sort -u
done
