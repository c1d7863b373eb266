#compdef vcs
# zsh completion for vcs: save it as _vcs in a directory of $fpath before compinit runs,
# or source it after compinit.

_velk_vcs_0() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -s -S -C -A '-*' : \
        '*-C+[run as if started in DIR]:DIR:_path_files -/' \
        '*-h[print this help]' \
        '*--help[print this help]' \
        '*-v[say more]' \
        '*--verbose[say more]' \
        '*--completion=[print the completion script for '\''bash'\'', '\''zsh'\'' or '\''fish'\'']:SHELL:(bash zsh fish)' \
        '*--man[print the manual page]' \
        ':command:->command' \
        '*:: :->argument' && ret=0
    case $state in
    command)
        local -a commands=(
            'commit:Record changes to the repository.'
            'log:Show the history.'
            'remote:Manage the remotes.'
        )
        _describe -t commands command commands && ret=0
        ;;
    argument)
        curcontext=${curcontext%:*:*}:$service-$words[1]:
        case $words[1] in
        'commit') _velk_vcs_1 && ret=0 ;;
        'log') _velk_vcs_2 && ret=0 ;;
        'remote') _velk_vcs_3 && ret=0 ;;
        esac
        ;;
    esac
    return ret
}

_velk_vcs_1() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -s -S -C : \
        '*-a[record every changed file]' \
        '*--all[record every changed file]' \
        '*-m+[the message]:MSG: ' \
        '*--message=[the message]:MSG: ' \
        '1::FILE:_files' \
        '*:FILE:_files' && ret=0
    return ret
}

_velk_vcs_2() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -s -S -C : \
        '*-n+[show at most COUNT entries]:COUNT: ' \
        '*--max\-count=[show at most COUNT entries]:COUNT: ' \
        '*--format=[one of '\''oneline'\'' or '\''full'\'']:FORMAT:((oneline\:the\ hash\ and\ the\ subject full\:every\ field))' \
        '*: : ' && ret=0
    return ret
}

_velk_vcs_3() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -s -S -C -A '-*' : \
        ':command:->command' \
        '*:: :->argument' && ret=0
    case $state in
    command)
        local -a commands=(
            'add:Add a remote named NAME for the repository at URL.'
            'remove:Remove the remote named NAME.'
        )
        _describe -t commands command commands && ret=0
        ;;
    argument)
        curcontext=${curcontext%:*:*}:$service-$words[1]:
        case $words[1] in
        'add') _velk_vcs_4 && ret=0 ;;
        'remove') _velk_vcs_5 && ret=0 ;;
        esac
        ;;
    esac
    return ret
}

_velk_vcs_4() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -s -S -C : \
        '*-f[fetch from it at once]' \
        '*--fetch[fetch from it at once]' \
        '1:NAME: ' \
        '2:URL: ' && ret=0
    return ret
}

_velk_vcs_5() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -s -S -C : \
        '1:NAME: ' && ret=0
    return ret
}

if [[ $funcstack[1] == '_vcs' ]]; then
    _velk_vcs_0 "$@"
else
    compdef _velk_vcs_0 'vcs'
fi
