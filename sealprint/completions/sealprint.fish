# fish completion for sealprint
# Load it with: sealprint completion fish | source

# The words of the command up to the cursor as the shell will pass them, one NUL-terminated:
# fish's own unescaping of each token, without redirections and their targets (which
# commandline -opc would keep). The last one is the word under the cursor.
function __sealprint_words
    set -l current (commandline -ct | string collect)
    set -l before (commandline -pc | string collect)
    set -l length (math (string length -- "$before") - (string length -- "$current"))
    set before (string sub -l $length -- "$before" | string collect)
    # A token: quoted text (perhaps left open), an escaped character or plain characters; a
    # redirection operator is a token of its own.
    set -l operator '[0-9]*(?:>>|>\?|>|<)(?:&[0-9]*-?)?|&>>?'
    set -l tokens (string match -ar -- $operator'|(?:\'(?:[^\'\\\\]|\\\\[\s\S])*\'?|"(?:[^"\\\\]|\\\\[\s\S])*"?|\\\\[\s\S]?|[^\s\'"\\\\<>&;|])+' "$before")
    set -q tokens[1]
    and set -e tokens[1]
    if string match -qr -- '^(?:'$operator')$' $tokens
        # Each token's kind as a letter: w a word, r a redirection, which takes the next word as
        # its file, j one that joins descriptors ("2>&1"). Without a loop: lines are long.
        set -l kinds (string replace -r -- '^(?!(?:'$operator')$)[\s\S]*$' w $tokens |
            string replace -r -- '^[0-9]*[<>]&[0-9]*-?$' j | string replace -r -- '^(?:'$operator')$' r)
        set kinds (string join '' -- $kinds)
        # The word under the cursor names a redirection's file: fish completes that itself.
        string match -q -- '*r' $kinds
        and return 1
        # The words that no redirection takes.
        set -l kept (string match -anr -- '(?<!r)w' $kinds | string replace -r ' .*' '')
        set tokens $tokens[$kept]
    end
    set -l words (string unescape -- $tokens)
    if test (count $words) -ne (count $tokens)
        # A word holds a line feed, which split it: one word at a time.
        set words
        for token in $tokens
            set -a words (string unescape -- $token | string collect -a)
        end
    end
    printf '%s\0' $words (string unescape -- $current | string collect -a)
end

# The program's candidates, NUL-terminated, each "name<TAB>description" or the name alone.
function __sealprint_candidates
    set -l words (__sealprint_words | string split0)
    or return
    set -l output (sealprint @REQUEST@ $words 2>/dev/null)
    or return
    # fish offers a candidate beginning with "." only for a word that does, as a hidden file: a
    # name that must be offered as ./NAME is offered below the working folder's path instead.
    set -l here
    string match -q -- '.*' $words[-1]
    or set here (string replace -a '\\' '\\\\' -- $PWD)
    for line in $output[1..-2]
        set -l fields (string split -m 1 \t -- $line)
        # A tab would end the name for fish, which then completes another: no such candidate.
        string match -qr -- '(?:^|[^\\\\])(?:\\\\\\\\)*\\\\t' $fields[1]
        and continue
        if set -q here[1]; and string match -q -- './*' $fields[1]
            set fields[1] (string join / -- $here (string sub -s 3 -- $fields[1]))
        end
        # %b undoes the program's escapes of backslash, tab, line feed and carriage return; every
        # other backslash comes doubled, so no other sequence reaches it.
        printf '%b' $fields[1]
        set -q fields[2]
        and printf '\t%s' $fields[2]
        printf '\0'
    end
end

complete -c sealprint -e
# Every candidate, file names included, comes from the program; a folder's trailing "/" keeps
# fish from adding a space.
complete -c sealprint -f -a '(__sealprint_candidates | string split0)'
