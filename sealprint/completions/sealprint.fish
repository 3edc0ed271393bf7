# fish completion for sealprint
# Load it with: sealprint completion fish | source

# The program's answer for the words up to the cursor, as the shell will pass them.
function __sealprint_request
    set -l words (commandline -opc)
    set -l current (commandline -ct | string unescape | string collect)
    sealprint @REQUEST@ $words[2..-1] "$current" 2>/dev/null
end

function __sealprint_candidates
    set -l output (__sealprint_request)
    or return
    set -e output[-1]
    printf '%s\n' $output
end

# Whether the answer asks for file names, which fish then completes itself: one name a line
# would break a name that holds a line feed.
function __sealprint_wants_files
    set -l output (__sealprint_request)
    or return
    set -l directive (string replace -r '^:' '' -- $output[-1])
    test (math "$directive % 2") -eq 1
end

complete -c sealprint -e
complete -c sealprint -f -a '(__sealprint_candidates)'
complete -c sealprint -n __sealprint_wants_files -F
