# bash completion for vcs: source this file (from ~/.bashrc, say).
# It needs no other package.

_velk_vcs_scope() {
    _velk_words=() _velk_ids=() _velk_takes=() _velk_commands=()
    _velk_scopes=() _velk_operands=() _velk_repeat=0
    case $1 in
    0)
        _velk_words=('-C' '-h' '--help' '-v' '--verbose' '--completion' '--man')
        _velk_ids=(0 1 1 2 2 3 4)
        _velk_takes=(1 0 0 1 0)
        _velk_commands=('commit' 'log' 'remote')
        _velk_scopes=(1 2 3)
        ;;
    1)
        _velk_words=('-a' '--all' '-m' '--message')
        _velk_ids=(0 0 1 1)
        _velk_takes=(0 1)
        _velk_operands=(file)
        _velk_repeat=1
        ;;
    2)
        _velk_words=('-n' '--max-count' '--format')
        _velk_ids=(0 0 1)
        _velk_takes=(1 1)
        ;;
    3)
        _velk_commands=('add' 'remove')
        _velk_scopes=(4 5)
        ;;
    4)
        _velk_words=('-f' '--fetch')
        _velk_ids=(0 0)
        _velk_takes=(0)
        _velk_operands=(- -)
        ;;
    5)
        _velk_operands=(-)
        ;;
    esac
}

_velk_vcs_values() {
    kind= list=()
    case $1.$2 in
    0.0) kind=dir ;;
    0.3) list=('bash' 'zsh' 'fish') ;;
    2.1) list=('oneline' 'full') ;;
    esac
}

_velk_vcs_find() {
    local j found=
    for ((j = 0; j < ${#_velk_words[@]}; j++)); do
        if [[ ${_velk_words[j]} == "$1" ]]; then
            id=${_velk_ids[j]}
            return 0
        fi
    done
    [[ $1 == --* ]] || return 1
    for ((j = 0; j < ${#_velk_words[@]}; j++)); do
        [[ ${_velk_words[j]} == "$1"* ]] || continue
        [[ -z $found || $found == "${_velk_ids[j]}" ]] || return 1
        found=${_velk_ids[j]}
    done
    [[ -n $found ]] && id=$found
}

_velk_vcs_add() {
    local lead=$1 c
    shift
    for c; do
        printf -v c %q "$c"
        cands+=("$lead$c")
    done
}

_velk_vcs_offer() {
    local c
    case $kind in
    file | dir)
        compopt -o filenames 2>/dev/null
        while IFS= read -r c; do cands+=("$1$c"); done < <(compgen -"${kind:0:1}" -- "$2") ;;
    esac
    _velk_vcs_add "$1" "${list[@]}"
}

_velk_vcs_words() {
    local line=${COMP_LINE:0:COMP_POINT} pos=0 i gap
    for ((i = 0; i <= COMP_CWORD; i++)); do
        gap=$((i == 0 || ${#line} == 0))
        while [[ ${line:pos:1} == [[:space:]] ]]; do
            ((++pos))
            gap=1
        done
        ((pos += ${#COMP_WORDS[i]}))
        if ((gap)); then
            words+=("${COMP_WORDS[i]}")
        else
            words[-1]+=${COMP_WORDS[i]}
        fi
    done
    words=("${words[@]:1}")
}

_velk_vcs() {
    local -a words=() cands=() list=() _velk_words _velk_ids _velk_takes _velk_commands
    local -a _velk_scopes _velk_operands
    local _velk_repeat kind= w c k id scope=0 expect= ended=0 operand=0
    _velk_vcs_words
    ((${#words[@]})) || return 0
    # Readline replaces the text after the last break character: none of the last piece
    # when that piece is made of break characters ("--mode=").
    local cur=${words[-1]} tail=${COMP_WORDS[COMP_CWORD]} rest
    rest=$tail
    for ((k = 0; k < ${#COMP_WORDBREAKS}; k++)); do
        rest=${rest//"${COMP_WORDBREAKS:k:1}"/}
    done
    [[ -n $rest ]] || tail=
    local lead=${cur:0:${#cur}-${#tail}}
    unset 'words[-1]'
    _velk_vcs_scope 0
    for w in "${words[@]}"; do
        if [[ -n $expect ]]; then
            expect=
        elif ((!ended)) && [[ $w == -- ]]; then
            ended=1
        elif ((!ended)) && [[ $w == --?* ]]; then
            if [[ $w != *=* ]] && _velk_vcs_find "$w" && ((_velk_takes[id] == 1)); then
                expect=$id
            fi
        elif ((!ended)) && [[ $w == -?* ]]; then
            for ((k = 1; k < ${#w}; k++)); do
                _velk_vcs_find "-${w:k:1}" || break
                ((_velk_takes[id] == 0)) && continue
                ((_velk_takes[id] == 1 && k + 1 == ${#w})) && expect=$id
                break
            done
        elif ((${#_velk_commands[@]})); then
            for ((k = 0; k < ${#_velk_commands[@]}; k++)); do
                [[ ${_velk_commands[k]} == "$w" ]] && break
            done
            ((k < ${#_velk_commands[@]})) || return 0
            scope=${_velk_scopes[k]}
            _velk_vcs_scope "$scope"
            ended=0 operand=0
        else
            ((++operand))
        fi
    done
    if [[ -n $expect ]]; then
        _velk_vcs_values "$scope" "$expect"
        _velk_vcs_offer "" "$cur"
    elif ((!ended)) && [[ $cur == --*=* ]]; then
        if _velk_vcs_find "${cur%%=*}" && ((_velk_takes[id])); then
            _velk_vcs_values "$scope" "$id"
            _velk_vcs_offer "${cur%%=*}=" "${cur#*=}"
        fi
    elif ((!ended)) && [[ $cur == -* ]]; then
        if [[ $cur != --* ]]; then
            for ((k = 1; k + 1 < ${#cur}; k++)); do
                _velk_vcs_find "-${cur:k:1}" || break
                ((_velk_takes[id] == 0)) && continue
                _velk_vcs_values "$scope" "$id"
                _velk_vcs_offer "${cur:0:k+1}" "${cur:k+1}"
                break
            done
        fi
        ((${#cands[@]})) || _velk_vcs_add "" "${_velk_words[@]}"
    elif ((${#_velk_commands[@]})); then
        _velk_vcs_add "" "${_velk_commands[@]}"
    else
        k=$operand
        ((k >= ${#_velk_operands[@]} && _velk_repeat)) && k=$((${#_velk_operands[@]} - 1))
        ((k < ${#_velk_operands[@]})) && kind=${_velk_operands[k]}
        _velk_vcs_offer "" "$cur"
    fi
    COMPREPLY=()
    for c in "${cands[@]}"; do
        [[ $c == "$cur"* ]] && COMPREPLY+=("${c:${#lead}}")
    done
    return 0
}

complete -F _velk_vcs -- 'vcs'
