#!/usr/bin/env bash
# Time of one Tab of sealprint's bash completion on long lines, in each bash given.
#
#   bench/completion.sh [BASH...]        default: bash, and the bash 3.2 of ../shared/tools
#
# Case: a line of "-e xéé" words (two-byte characters, so that bash 3.2's byte-counted COMP_POINT
# matters) of 1,000, 4,000, 16,000 and 64,000 characters, ending in a word that completes to the
# one file "xéé.tar", in a UTF-8 locale. Three figures per line:
#   function   the completion function alone, as readline calls it, averaged over RUNS calls
#              (default 20): the script and the program's answer;
#   Tab        a real Tab in an interactive bash under tmux, from the key to the changed
#              screen (best of 3; the screen is polled every 2 ms): readline's and bash's own
#              work on the line too;
#   bare Tab   the same with a completion function that only sets the answer: what readline
#              and bash cost whatever the script does. readline looks for the word to complete
#              by stepping through the line from its start one character at a time, and finds
#              each step's character boundary by decoding from the start again: quadratic in
#              any multibyte locale, in every bash, before any completion function runs.
# Target: the function well under 0.1 s at 16,000 characters and growing linearly; Tab minus
# bare Tab is the script's part. The Tab figures stop at 16,000 characters (64,000 take bash 3.2
# a minute).
# SEALPRINT= names the program (default build/native/sealprint/sealprint); RUNS= the calls.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=${SEALPRINT:-$here/build/native/sealprint/sealprint}
runs=${RUNS:-20}
[[ -x $program ]] || { echo "no program at $program: build the native preset first" >&2; exit 1; }
shells=("$@")
if ((${#shells[@]} == 0)); then
    shells=(bash)
    tool=$here/../shared/tools/bash-3.2
    [[ -x $tool ]] && shells+=("$("$tool")")
fi

work=$(mktemp -d)
trap 'for socket in "$work"/tmux*; do tmux -S "$socket" kill-server 2>/dev/null; done; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/files"
ln -s "$program" "$work/bin/sealprint"
: >"$work/files/xéé.tar"
printf '%s\n' '_bare() { COMPREPLY=(xéé.tar); }' 'complete -F _bare sealprint' >"$work/bare.bash"
export LANG=C.UTF-8 PATH=$work/bin:$PATH

line_of() {
    local size=$1 line=sealprint
    while ((${#line} < size - 4)); do
        line+=" -e xéé"
    done
    printf '%s -e x' "$line"
}

# readline's word-break characters as bash sets them (hostname completion on).
word_breaks=$' \t\n"\'@><=;|&(:'

# Milliseconds per call of the function over RUNS calls, with the variables readline sets.
function_time() {
    local shell=$1 line=$2
    "$shell" --norc --noprofile -c '
        cd "$1"; eval "$(sealprint completion bash)"
        COMP_LINE=$2
        if ((BASH_VERSINFO[0] < 4)); then
            LC_ALL=C; COMP_POINT=${#COMP_LINE}; LC_ALL=C.UTF-8
        else
            COMP_POINT=${#COMP_LINE}
        fi
        COMP_WORDBREAKS=$5 COMP_TYPE=9
        start=$(date +%s%N)
        for ((i = 0; i < $3; i++)); do _sealprint; done
        end=$(date +%s%N)
        [[ ${COMPREPLY[0]} == "xéé.tar "* || ${COMPREPLY[0]} == "xéé.tar" ]] ||
            { echo "unexpected answer: ${COMPREPLY[*]}" >&2; exit 1; }
        echo $(((end - start) / $3 / 1000))' _ "$work/files" "$line" "$runs" "" "$word_breaks"
}

# Waits until the pane's screen holds $2; fails after 10 s.
wait_screen() {
    local socket=$1 text=$2 tries=0 screen
    while screen=$(tmux -S "$socket" capture-pane -p -J -t bench 2>/dev/null) || return 1
        [[ $screen != *"$text"* ]]; do
        ((tries++ < 5000)) || { echo "the screen never showed $text" >&2; return 1; }
        sleep 0.002
    done
}

# Milliseconds from a real Tab to the changed screen, best of three. $3: the command that loads
# the completion.
tab_time() {
    local shell=$1 line=$2 load=$3 best= attempt start now socket at
    for attempt in 1 2 3; do
        socket=$work/tmux$attempt
        tmux -S "$socket" -f /dev/null new-session -d -s bench -x 200 -y 200 -c "$work/files" \
            "$shell --norc --noprofile"
        tmux -S "$socket" send-keys -t bench -l \
            "PS1='\$ '; $load; echo RE''ADY"
        tmux -S "$socket" send-keys -t bench Enter
        wait_screen "$socket" READY
        # tmux takes a command of limited length: the line in pieces.
        for ((at = 0; at < ${#line}; at += 500)); do
            tmux -S "$socket" send-keys -t bench -l -- "${line:at:500}"
        done
        wait_screen "$socket" "${line: -30}"
        start=$(date +%s%N)
        tmux -S "$socket" send-keys -t bench Tab
        wait_screen "$socket" "xéé.tar"
        now=$(date +%s%N)
        tmux -S "$socket" kill-server
        now=$(((now - start) / 1000))
        if [[ -z $best ]] || ((now < best)); then
            best=$now
        fi
    done
    echo "$best"
}

ms() {
    printf '%d.%02d' $(($1 / 1000)) $((($1 % 1000) / 10))
}

for shell in "${shells[@]}"; do
    version=$("$shell" -c 'echo $BASH_VERSION')
    echo "bash $version ($shell)"
    printf '  %-10s %12s %12s %12s\n' characters "function ms" "Tab ms" "bare Tab ms"
    for size in 1000 4000 16000 64000; do
        line=$(line_of "$size")
        tab=- bare=-
        if command -v tmux >/dev/null && ((size <= 16000)); then
            tab=$(ms "$(tab_time "$shell" "$line" 'eval "$(sealprint completion bash)"')")
            bare=$(ms "$(tab_time "$shell" "$line" "source $work/bare.bash")")
        fi
        printf '  %-10s %12s %12s %12s\n' "${#line}" \
            "$(ms "$(function_time "$shell" "$line")")" "$tab" "$bare"
    done
done
