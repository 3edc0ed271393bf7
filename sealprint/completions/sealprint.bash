# bash completion for sealprint
# Load it with: source <(sealprint completion bash)
# (the bash 3.2 of macOS needs: eval "$(sealprint completion bash)")

# The program reads the line itself, as bash does: which words are arguments, what is quoted,
# which part readline replaces. It answers the COMPREPLY entries, already quoted for bash, one a
# line, then ":N", where bit 1 asks for no space after the one entry (a folder) and, with no
# entry, bit 2 for readline's own file names (where they are what the program would answer,
# readline reads the folder once and bash takes in no list of names) and bit 4 for nothing at all
# (bash 3.2: there an empty COMPREPLY brings readline's file names, and one empty entry a space);
# bit 8 asks readline to take the one entry for a file name, which it ends without a space where
# it is a folder.
_sealprint()
{
    local line=$COMP_LINE point= output directive count variable= value=
    if ((BASH_VERSINFO[0] < 4)); then
        # COMP_POINT counts bytes here, ${COMP_LINE:0:n} characters: the program cuts.
        point=$COMP_POINT
    else
        line=${COMP_LINE:0:COMP_POINT}
    fi
    _sealprint_variable
    # On standard input, each field NUL-terminated: a line of any length reaches the program.
    output=$(printf '%s\0' "$line" "$point" "$COMP_WORDBREAKS" "${COMP_TYPE-}" "" \
        "$_sealprint_readline_files" "$variable" "$value" |
        sealprint @REQUEST@ bash 2>/dev/null) || return 0
    # Only a script that offered readline's file names gets ":2"; bash 3.2 never compares its
    # 100,000 lines.
    if [[ -n $_sealprint_readline_files && $output == :2 ]]; then
        COMPREPLY=()
        [[ $_sealprint_readline_files == 2 ]] || compopt -o default 2>/dev/null
        return 0
    fi
    # bash warns on standard error when it cannot set the user's locale again (one that is not
    # installed), on the user's screen.
    _sealprint_entries 2>/dev/null
    count=${#COMPREPLY[@]}
    ((count > 0)) || return 0
    directive=${COMPREPLY[count - 1]}
    unset "COMPREPLY[count - 1]"
    if ((${directive#:} & 1)); then
        compopt -o nospace 2>/dev/null
    fi
    if ((${directive#:} & 8)); then
        # bash 3.2 keeps the mark that its file-name search leaves (a folder that cannot be
        # listed: nothing is read), and readline then ends the entry as one of its file names.
        compgen -f -- /dev/null/ >/dev/null || true
    fi
    if ((${directive#:} & 4)); then
        # Two blank entries: readline inserts what they share, nothing, and leaves an open quote
        # open. One would be inserted with a space.
        COMPREPLY=("" " ")
    fi
    return 0
}

# The caller's `variable` and `value`: the name in the plain variable reference ("$NAME/", "${NAME}/", perhaps
# after an opening '"') that begins the word under the cursor, whose value the program cannot
# know (the shell need not export it). Only a name is taken, never an expansion that could run or
# assign anything; the program reads the line itself and uses the value only for that reference.
_sealprint_variable()
{
    local word=${COMP_WORDS[COMP_CWORD]-} pattern='^"?\$(\{([A-Za-z_][A-Za-z0-9_]*)\}|([A-Za-z_][A-Za-z0-9_]*))/'
    [[ $word == *'$'* && $word =~ $pattern ]] || return 0
    variable=${BASH_REMATCH[2]}${BASH_REMATCH[3]}
    value=${!variable-}
}

# COMPREPLY from the program's answer in the caller's `output`. No entry holds a line feed. Split
# at line feeds with pattern matching off, and the user's setting put back: read -a takes bash 3.2
# seconds on 100,000 entries. A line feed byte is never part of a longer character, so splitting
# byte by byte in the C locale gives the same entries without decoding every character (half of
# bash 3.2's time on 100,000 entries); bash sets the user's locale again when the function
# returns (a read-only LC_ALL stays as it is).
_sealprint_entries()
{
    local IFS=$'\n' noglob= LC_ALL=C
    [[ $- == *f* ]] && noglob=1
    set -f
    COMPREPLY=($output)
    [[ -n $noglob ]] || set +f
}

# Without compopt (bash 3.2) readline's file names cannot be asked for one word alone: they come
# with -o default wherever COMPREPLY is empty, so the program answers two blank entries where it
# has nothing to offer. Nor can a space be taken back: readline adds its own after one entry, as
# after one of its own names, and for a folder the program hands the word to readline, whose
# own names end a folder without one.
if [[ $(type -t compopt) == builtin ]]; then
    _sealprint_readline_files=1
    complete -F _sealprint sealprint
else
    _sealprint_readline_files=2
    complete -o default -F _sealprint sealprint
fi
