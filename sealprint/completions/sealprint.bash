# bash completion for sealprint
# Load it with: source <(sealprint completion bash)
# (the bash 3.2 of macOS needs: eval "$(sealprint completion bash)")

_sealprint()
{
    local cur words cword
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n =: cur words cword
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    local output line directive=0 width=0 described=0 i
    local -a names=() descriptions=()
    output=$(sealprint @REQUEST@ "${words[@]:1:cword-1}" "$cur" 2>/dev/null) || return 0
    while IFS= read -r line; do
        case $line in
        :*) directive=${line#:} ;;
        *$'\t'*) names+=("${line%%$'\t'*}"); descriptions+=("${line#*$'\t'}"); described=1 ;;
        ?*) names+=("$line"); descriptions+=("") ;;
        esac
    done <<<"$output"

    # Several candidates are listed with their descriptions; the common
    # prefix that bash inserts stays the same.
    if ((${#names[@]} > 1 && described && !(directive & 1))); then
        for i in "${!names[@]}"; do
            ((${#names[i]} > width)) && width=${#names[i]}
        done
        for i in "${!names[@]}"; do
            [[ -n ${descriptions[i]} ]] || continue
            printf -v line '%-*s  (%s)' "$width" "${names[i]}" "${descriptions[i]}"
            names[i]=$line
        done
    fi
    COMPREPLY=("${names[@]}")

    if ((directive & 1)); then
        compopt -o filenames 2>/dev/null
        while IFS= read -r line; do
            COMPREPLY+=("$line")
        done < <(compgen -f -- "$cur")
    fi
    return 0
}

complete -F _sealprint sealprint
