# fish completion for sealprint
# Load it with: sealprint completion fish | source

# The words of the command up to the cursor as the shell will pass them, one NUL-terminated:
# fish's own unescaping of each token, without redirections and their targets (which
# commandline -opc would keep). The last one is the word under the cursor.
function __sealprint_words
    # With the line feed that commandline and string sub end them with, which keeps a line
    # continuation before the cursor whole.
    set -l current (commandline -ct | string collect -N)
    set -l before (commandline -pc | string collect -N)
    set -l length (math (string length -- "$before") - (string length -- "$current"))
    set before (string sub -l $length -- "$before" | string collect -N)
    # A token: quoted text (perhaps left open), an escaped character or plain characters; a
    # redirection operator is a token of its own. A line continuation (backslash, line feed)
    # outside single quotes is nothing: a token neither begins nor ends with one.
    set -l operator '[0-9]*(?:>>|>\?|>|<)(?:&[0-9]*-?)?|&>>?'
    set -l continuation '\\\\\n'
    set -l pattern $operator'|(?!'$continuation')(?:\'(?:[^\'\\\\]|\\\\[\s\S])*\'?|"(?:[^"\\\\]|\\\\[\s\S])*"?|\\\\(?!\n(?:'$continuation')*(?:\s|$))[\s\S]?|[^\s\'"\\\\<>&;|])+'
    set -l tokens
    if not string match -qr -- '\n[\s\S]' "$before"
        set tokens (string match -ar -- $pattern "$before")
    else
        # A quoted word that holds a line feed would come out of string match as two: each token
        # is cut out of the line by its place instead.
        for place in (string match -ar --index -- $pattern "$before")
            set place (string split ' ' -- $place)
            set -a tokens (string sub -s $place[1] -l $place[2] -- "$before" | string collect)
        end
    end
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
            set -l word (string unescape -- $token | string collect -a)
            set -a words "$word[1]"
        end
    end
    # fish 3.6 unescapes an empty word to two empty elements: the first is the word (above too).
    set -l last (string unescape -- $current | string collect -a)
    printf '%s\0' $words "$last[1]"
end

# The program's candidates, NUL-terminated, each "name<TAB>description" or the name alone, ready
# for fish: the program leaves out what fish cannot offer and writes "./" as the working folder
# where fish would not offer it. No loop over them: a folder may hold 100,000 matches.
function __sealprint_candidates
    set -l words (__sealprint_words | string split0)
    or return
    set -l variable (__sealprint_variable $words[-1] | string split0)
    if set -q variable[2]
        # The value in the reference's place, which the candidates get back in its value's.
        set words[-1] $variable[2](string sub -s (math (string length -- $variable[1]) + 1) -- $words[-1])
        set -l found (printf '%s\0' $PWD $words | sealprint @REQUEST@ fish 2>/dev/null | string split0)
        # Escaped, each is one line however many line feeds it holds, and begins with the value's
        # escaped form exactly where the name begins with the value: that is cut off, and eval
        # reads the reference and the rest back as the one word. A name that begins otherwise
        # (a list's field that the program quoted) is not offered: cut by length alone, its
        # rest could begin inside an escape, and eval would run what follows.
        set -l value (string escape --no-quoted -- $variable[2])
        set -l escaped (string escape --no-quoted -- $found |
            string replace -rf -- '^'(string escape --style=regex -- $value) '')
        set -q escaped[1]
        and eval printf "'%s\0'" (string escape --no-quoted -- $variable[1])$escaped
        return
    end
    # A leading "~" that fish leaves alone, quoted or escaped, is a name's first character, which
    # the program reads so only after "./".
    if not string match -q -- '~*' "$words[-1]"; or string match -q -- '~*' (commandline -ct)
        # On standard input, each NUL-terminated: words of any length reach the program.
        printf '%s\0' $PWD $words | sealprint @REQUEST@ fish 2>/dev/null
        return
    end
    set words[-1] "./$words[-1]"
    set -l found (printf '%s\0' $PWD $words | sealprint @REQUEST@ fish 2>/dev/null | string split0)
    # The "./" taken off again, so that fish continues the word as typed: escaped, each candidate
    # is one line however many line feeds it holds, and eval reads it back as the one word.
    set -l escaped (string escape --no-quoted -- $found | string replace -r -- '^\./' '')
    set -q escaped[1]
    and eval printf "'%s\0'" $escaped
end

# The plain variable reference ("$NAME/", perhaps after an opening '"') that begins the word
# under the cursor, and its value, NUL-terminated; nothing for any other word. The program cannot
# know the value (the shell need not export it); only a variable of one element is read, never
# anything that could run. `unescaped` is the word as __sealprint_words gives it.
function __sealprint_variable -a unescaped
    set -l found (string match -r -- '^"?(\$([A-Za-z_][A-Za-z0-9_]*))/' (commandline -ct | string collect))
    or return
    set -q $found[3]
    and test (count $$found[3]) -eq 1
    and string match -q -- "$found[2]/*" "$unescaped"
    and not string match -q -- '-*' "$$found[3]"
    and printf '%s\0' $found[2] "$$found[3]"
end

# Only this script completes sealprint: fish loads a completion file for it on the first Tab (the
# one it generates from the man page, say) unless one is loaded already, so that load happens
# here, and whatever it defined is erased.
if not set -q __sealprint_loading
    set -g __sealprint_loading 1
    complete -C 'sealprint -' >/dev/null
    set -e __sealprint_loading
end
complete -c sealprint -e
# Every candidate, file names included, comes from the program; a folder's trailing "/" keeps
# fish from adding a space.
complete -c sealprint -f -a '(__sealprint_candidates | string split0)'
