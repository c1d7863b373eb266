# fish completion for vcs: save it as ~/.config/fish/completions/vcs.fish,
# or source it.

function __velk_vcs_table --description 'Prints the option words and the commands of scope $argv[1]'
    switch $argv[1]
        case 0
            printf '%s\n' 'o 0 1 -C' 'o 1 0 -h' 'o 1 0 --help' 'o 2 0 -v' 'o 2 0 --verbose' 'o 3 1 --completion' 'o 4 0 --man' 'c 1 commit' 'c 2 log' 'c 3 remote'
        case 1
            printf '%s\n' 'o 0 0 -a' 'o 0 0 --all' 'o 1 1 -m' 'o 1 1 --message'
        case 2
            printf '%s\n' 'o 0 1 -n' 'o 0 1 --max-count' 'o 1 1 --format'
        case 3
            printf '%s\n' 'c 4 add' 'c 5 remove'
        case 4
            printf '%s\n' 'o 0 0 -f' 'o 0 0 --fetch'
        case 5
    end
end

function __velk_vcs_find --argument-names scope word --description 'Prints the number and the value code of the option word selects in scope'
    set -l found
    for line in (__velk_vcs_table $scope)
        set -l f (string split -m3 ' ' -- $line)
        if test "$f[1]" = o -a "x$f[4]" = "x$word"
            printf '%s\n' $f[2] $f[3]
            return 0
        end
    end
    string match -q -- '--*' "$word"; or return 1
    set -l n (string length -- "$word")
    for line in (__velk_vcs_table $scope)
        set -l f (string split -m3 ' ' -- $line)
        test "$f[1]" = o; or continue
        test "x"(string sub -l $n -- "$f[4]") = "x$word"; or continue
        if set -q found[1]; and test $found[1] != $f[2]
            return 1
        end
        set found $f[2] $f[3]
    end
    set -q found[1]; and printf '%s\n' $found
end

function __velk_vcs_command --description 'With a word, prints the scope of the command it names in scope $argv[1]; without, whether that scope has commands'
    for line in (__velk_vcs_table $argv[1])
        set -l f (string split -m2 ' ' -- $line)
        test "$f[1]" = c; or continue
        if not set -q argv[2]
            return 0
        else if test "x$f[3]" = "x$argv[2]"
            echo $f[2]
            return 0
        end
    end
    return 1
end

function __velk_vcs_state --description 'Prints the scope the words before the cursor reach, the operands given there and the option whose value is due (- for none)'
    # Every condition asks for it: walk the words once for each line typed so far.
    set -l words (commandline -opc)
    set -l key (string join \x1e -- $words)
    if set -q __velk_vcs_walked; and test "x$__velk_vcs_walked[1]" = "x$key"
        echo $__velk_vcs_walked[2]
        return
    end
    set -g __velk_vcs_walked $key (__velk_vcs_walk $words[2..-1])
    echo $__velk_vcs_walked[2]
end

function __velk_vcs_walk --description 'Prints the scope the words given reach, the operands given there and the option whose value is due (- for none)'
    set -l words $argv
    set -l scope 0
    set -l operand 0
    set -l expect -
    set -l ended 0
    for w in $words
        if test "$expect" != -
            set expect -
        else if test $ended = 0 -a "x$w" = x--
            set ended 1
        else if test $ended = 0; and string match -q -- '--?*' "$w"
            set -l hit (__velk_vcs_find $scope (string split -m1 = -- "$w")[1])
            if set -q hit[2]; and not string match -q -- '*=*' "$w"; and test $hit[2] = 1
                set expect $hit[1]
            end
        else if test $ended = 0; and string match -q -- '-?*' "$w"
            set -l n (string length -- "$w")
            for k in (seq 2 $n)
                set -l hit (__velk_vcs_find $scope -(string sub -s $k -l 1 -- "$w"))
                set -q hit[2]; or break
                test $hit[2] = 0; and continue
                test $hit[2] = 1 -a $k = $n; and set expect $hit[1]
                break
            end
        else if __velk_vcs_command $scope
            set -l next (__velk_vcs_command $scope "$w")
            if not set -q next[1]
                echo none 0 -
                return
            end
            set scope $next
            set operand 0
            set ended 0
        else
            set operand (math $operand + 1)
        end
    end
    echo $scope $operand $expect
end

function __velk_vcs_due --description 'Whether the value of option $argv[2] of scope $argv[1] is due'
    set -l state (string split ' ' -- (__velk_vcs_state))
    test "$state[1]" = $argv[1] -a "$state[3]" = $argv[2]
end

function __velk_vcs_dirs --description 'Directories that complete the value in the word at the cursor'
    set -l word (commandline -ct)
    if string match -q -- '--*=*' "$word"
        set word (string split -m1 = -- "$word")[2]
    else if string match -q -- '-?*' "$word"
        set -l state (string split ' ' -- (__velk_vcs_state))
        for k in (seq 2 (string length -- "$word"))
            set -l hit (__velk_vcs_find $state[1] -(string sub -s $k -l 1 -- "$word"))
            if set -q hit[2]; and test $hit[2] != 0
                set word (string sub -s (math $k + 1) -- "$word")
                break
            end
        end
    end
    __fish_complete_directories "$word"
end

function __velk_vcs_at --description 'Whether the cursor is in scope $argv[1]; with $argv[2] (N, or N+ for N or more) also at operand N there, no value being due'
    set -l state (string split ' ' -- (__velk_vcs_state))
    test "$state[1]" = $argv[1]; or return 1
    set -q argv[2]; or return 0
    test "$state[3]" = -; or return 1
    set -l n (string trim -r -c + -- $argv[2])
    if string match -q -- '*+' $argv[2]
        test $state[2] -ge $n
    else
        test $state[2] = $n
    end
end

complete -c 'vcs' -n '__velk_vcs_at 0' -s 'C' -r -f -a '(__velk_vcs_dirs)' -d 'run as if started in DIR'
complete -c 'vcs' -n '__velk_vcs_due 0 0' -f -a '(__velk_vcs_dirs)'
complete -c 'vcs' -n '__velk_vcs_at 0' -s 'h' -l 'help' -d 'print this help'
complete -c 'vcs' -n '__velk_vcs_at 0' -s 'v' -l 'verbose' -d 'say more'
complete -c 'vcs' -n '__velk_vcs_at 0' -l 'completion' -r -f -a 'bash\\t zsh\\t fish\\t' -d 'print the completion script for \'bash\', \'zsh\' or \'fish\''
complete -c 'vcs' -n '__velk_vcs_due 0 3' -f -a 'bash\\t zsh\\t fish\\t'
complete -c 'vcs' -n '__velk_vcs_at 0' -l 'man' -d 'print the manual page'
complete -c 'vcs' -n '__velk_vcs_at 0 0' -f -a 'commit' -d 'Record changes to the repository.'
complete -c 'vcs' -n '__velk_vcs_at 0 0' -f -a 'log' -d 'Show the history.'
complete -c 'vcs' -n '__velk_vcs_at 0 0' -f -a 'remote' -d 'Manage the remotes.'
complete -c 'vcs' -n '__velk_vcs_at 1' -s 'a' -l 'all' -d 'record every changed file'
complete -c 'vcs' -n '__velk_vcs_at 1' -s 'm' -l 'message' -r -f -d 'the message'
complete -c 'vcs' -n '__velk_vcs_due 1 1' -f
complete -c 'vcs' -n '__velk_vcs_at 1 0+' -F
complete -c 'vcs' -n '__velk_vcs_at 2' -s 'n' -l 'max-count' -r -f -d 'show at most COUNT entries'
complete -c 'vcs' -n '__velk_vcs_due 2 0' -f
complete -c 'vcs' -n '__velk_vcs_at 2' -l 'format' -r -f -a 'oneline\\tthe\\ hash\\ and\\ the\\ subject full\\tevery\\ field' -d 'one of \'oneline\' or \'full\''
complete -c 'vcs' -n '__velk_vcs_due 2 1' -f -a 'oneline\\tthe\\ hash\\ and\\ the\\ subject full\\tevery\\ field'
complete -c 'vcs' -n '__velk_vcs_at 2 0+' -f
complete -c 'vcs' -n '__velk_vcs_at 3 0' -f -a 'add' -d 'Add a remote named NAME for the repository at URL.'
complete -c 'vcs' -n '__velk_vcs_at 3 0' -f -a 'remove' -d 'Remove the remote named NAME.'
complete -c 'vcs' -n '__velk_vcs_at 4' -s 'f' -l 'fetch' -d 'fetch from it at once'
complete -c 'vcs' -n '__velk_vcs_at 4 0' -f
complete -c 'vcs' -n '__velk_vcs_at 4 1' -f
complete -c 'vcs' -n '__velk_vcs_at 4 2+' -f
complete -c 'vcs' -n '__velk_vcs_at 5 0' -f
complete -c 'vcs' -n '__velk_vcs_at 5 1+' -f
