# bash completion for sealprint
# Load it with: source <(sealprint completion bash)
# (the bash 3.2 of macOS needs: eval "$(sealprint completion bash)")

# Splits the line up to the cursor into the words the shell will pass, quotes and backslashes
# removed, into _sealprint_list; the last one is the word under the cursor. bash's own words
# keep their quotes and are split at "=" and ":". _sealprint_kept is the start of the last word
# that readline leaves in place (up to a word-break character or an open quote), as a candidate
# replaces only the rest.
_sealprint_words()
{
    local line=$1 n=${#1} i=0 c word= inword=0 quote= before_quote=
    _sealprint_list=()
    _sealprint_kept=
    while ((i < n)); do
        c=${line:i:1}
        i=$((i + 1))
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then
                quote= _sealprint_kept=$before_quote
            else
                word+=$c
            fi
        elif [[ $quote == '"' ]]; then
            case $c in
            '"') quote= _sealprint_kept=$before_quote ;;
            '\')
                case ${line:i:1} in
                '$' | '`' | '"' | '\') word+=${line:i:1}; i=$((i + 1)) ;;
                *) word+=$c ;;
                esac
                ;;
            *) word+=$c ;;
            esac
        else
            case $c in
            '\') word+=${line:i:1}; i=$((i + 1)); inword=1 ;;
            ' ' | $'\t' | $'\n')
                ((inword)) && _sealprint_list+=("$word")
                word= inword=0 _sealprint_kept=
                ;;
            "'" | '"') quote=$c inword=1 before_quote=$_sealprint_kept _sealprint_kept=$word ;;
            *)
                word+=$c inword=1
                [[ $COMP_WORDBREAKS == *"$c"* ]] && _sealprint_kept=$word
                ;;
            esac
        fi
    done
    _sealprint_list+=("$word")
}

# The names that begin with $1, into _sealprint_list. A glob rather than compgen -f, whose
# answer is one name a line and so breaks names that hold a line feed.
_sealprint_files()
{
    local IFS= pattern=$1 options
    if [[ $pattern == '~'* ]]; then
        # Only compgen expands a typed ~ or ~user.
        _sealprint_list=()
        while IFS= read -r pattern; do
            _sealprint_list+=("$pattern")
        done < <(compgen -f -- "$1")
        return
    fi
    pattern=${pattern//\\/\\\\}
    pattern=${pattern//\*/\\*}
    pattern=${pattern//\?/\\?}
    pattern=${pattern//\[/\\[}
    options=$(shopt -p nullglob dotglob failglob)
    shopt -s nullglob dotglob
    shopt -u failglob
    _sealprint_list=($pattern*)
    eval "$options"
}

_sealprint()
{
    local cur kept output line directive=0 width=0 described=0 i name value
    local -a words names=() descriptions=()
    _sealprint_words "${COMP_LINE:0:COMP_POINT}"
    words=("${_sealprint_list[@]}")
    cur=${words[${#words[@]}-1]}
    kept=$_sealprint_kept

    output=$(sealprint @REQUEST@ "${words[@]:1}" 2>/dev/null) || return 0
    while IFS= read -r line; do
        case $line in
        :*) directive=${line#:} ;;
        *$'\t'*) names+=("${line%%$'\t'*}"); descriptions+=("${line#*$'\t'}"); described=1 ;;
        ?*) names+=("$line"); descriptions+=("") ;;
        esac
    done <<<"$output"
    for i in "${!names[@]}"; do
        names[i]=${names[i]#"$kept"}
    done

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
        # Bit 2: the file name is the value after the word's first "=".
        value=$cur
        ((directive & 2)) && value=${cur#*=}
        # bash 3.2 has no compopt; its completion is registered with -o filenames instead.
        compopt -o filenames 2>/dev/null
        _sealprint_files "$value"
        for name in "${_sealprint_list[@]}"; do
            name=${cur:0:${#cur}-${#value}}$name
            COMPREPLY+=("${name#"$kept"}")
        done
    fi
    return 0
}

if [[ $(type -t compopt) == builtin ]]; then
    complete -F _sealprint sealprint
else
    complete -o filenames -F _sealprint sealprint
fi
