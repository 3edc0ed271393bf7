# fish completion for sealprint
# Load it with: sealprint completion fish | source

function __sealprint_complete
    set -l words (commandline -opc)
    set -l current (commandline -ct)
    set -l output (sealprint @REQUEST@ $words[2..-1] $current 2>/dev/null)
    or return
    test (count $output) -gt 0; or return
    set -l directive (string replace -r '^:' '' -- $output[-1])
    set -e output[-1]
    printf '%s\n' $output
    if test (math "$directive % 2") -eq 1
        __fish_complete_path $current
    end
end

complete -c sealprint -e
complete -c sealprint -f -a '(__sealprint_complete)'
