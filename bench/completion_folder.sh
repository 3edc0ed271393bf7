#!/usr/bin/env bash
# One completion of "sealprint file0" in a folder of 200,000 files (100,000 of them match), in
# each shell, against the same shell's own file completion of the same word.
#
#   bench/completion_folder.sh [RUNS [SHELL...]]   default RUNS: 5 pairs per shell; SHELLs (fish,
#                                                  powershell, bash, bash3.2, zsh): all of them
#
# Pairs per shell, run in turn (sealprint's, the shell's own, sealprint's, ...), medians and the
# median of the pairs' ratios:
#   bash, bash 3.2, zsh  a real Tab under tmux (bash without bash-completion, zsh after
#                   compinit), from the key to the shell's question whether to list all the
#                   matches, after "sealprint file0" / after "ls file0", which bash completes with
#                   readline's own file names and zsh with _files
#   fish            `complete -C 'sealprint file0'` / `complete -C 'ls file0'`, each one fish
#                   process (start-up and loading the script included), timed by farm-bench
#   PowerShell      TabExpansion2 on "sealprint file0" / on "sha256sum file0", a program without
#                   a completer, which PowerShell completes with its own file names; one process
#                   each, timed by farm-bench
# Target: no ratio above 1 (sealprint's completion no slower than the shell's own).
# SEALPRINT= names the program (default build/native/sealprint/sealprint); BASH32= a bash 3.2
# (default: the one scripts/test.sh builds in build/bash-3.2); PWSH= a PowerShell (default
# tools/powershell/pwsh).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=${SEALPRINT:-$here/build/native/sealprint/sealprint}
bash32=${BASH32:-$here/build/bash-3.2/bash}
pwsh=${PWSH:-$here/tools/powershell/pwsh}
runs=${1:-5}
shift $(($# > 0 ? 1 : 0))
shells=" ${*:-fish powershell bash bash3.2 zsh} "
wanted() { [[ $shells == *" $1 "* ]]; }
[[ -x $program ]] || { echo "no program at $program: build the native preset first" >&2; exit 1; }

work=$(mktemp -d)
trap 'tmux -S "$work/tmux" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/files"
ln -s "$program" "$work/bin/sealprint"
export PATH=$work/bin:$PATH HOME=$work
cd "$work/files"
seq -f 'file0%05g' 0 99999 | xargs touch
seq -f 'file1%05g' 0 99999 | xargs touch

# One figure line per shell: the two medians and the median ratio, from farm-bench's report.
# Each side is a script file that the shell runs.
pair() {
    local name=$1 shell=$2 ours=$3 own=$4
    farm-bench -n "$runs" --timeout 1800 --vs "$shell $own" -- $shell "$ours" >"$work/report" 2>&1 ||
        true
    awk -v name="$name" '
        $1 == "A" && $2 == "wall" { a = $4 } $1 == "B" && $2 == "wall" { b = $4 }
        $1 == "A/B" && $2 == "wall" { r = $4 }
        END { printf "%-12s sealprint %8.3f s   own %8.3f s   ratio %6.2f\n", name, a, b, r }' \
        "$work/report"
}

echo "sealprint completion fish | source; complete -C 'sealprint file0' >/dev/null" >"$work/ours.fish"
echo "complete -C 'ls file0' >/dev/null" >"$work/own.fish"
pwsh_tab='$l = "WORD file0"; $null = TabExpansion2 $l $l.Length'
echo "sealprint completion powershell | Out-String | Invoke-Expression; ${pwsh_tab//WORD/sealprint}" \
    >"$work/ours.ps1"
echo "${pwsh_tab//WORD/sha256sum}" >"$work/own.ps1"

! wanted fish || pair fish "fish --no-config" "$work/ours.fish" "$work/own.fish"
if ! wanted powershell; then
    :
elif [[ -x $pwsh ]]; then
    pair PowerShell "$pwsh -NoProfile -File" "$work/ours.ps1" "$work/own.ps1"
else
    echo "PowerShell: none at $pwsh (scripts/test.sh installs it)"
fi

# bash and zsh complete only in their line editors: a real Tab in tmux, timed to the question.
keys() { tmux -S "$work/tmux" send-keys -t bench "$@"; }
asked() { tmux -S "$work/tmux" capture-pane -p -t bench | grep -q -e 'Display all' -e 'do you wish'; }
tab_seconds() {
    keys C-u C-l
    sleep 0.3
    keys -l "$1"
    sleep 0.3
    local start end
    start=$(date +%s.%N)
    keys Tab
    until asked; do
        sleep 0.005
        (($(date +%s) - ${start%.*} < 120)) || { echo "no question after $1 Tab" >&2; exit 1; }
    done
    end=$(date +%s.%N)
    keys n
    awk -v start="$start" -v end="$end" 'BEGIN { print end - start }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
tab_pair() {
    local name=$1 command=$2 load=$3 ours=() own=() ratios=() a b i
    tmux -S "$work/tmux" -f /dev/null new-session -d -s bench -x 200 -y 50 "$command"
    keys "PS1='$ '; $load" Enter
    sleep 2
    for ((i = 0; i < runs; i++)); do
        a=$(tab_seconds 'sealprint file0')
        b=$(tab_seconds 'ls file0')
        ours+=("$a") own+=("$b") ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')")
    done
    tmux -S "$work/tmux" kill-server
    printf '%-12s sealprint %8.3f s   own %8.3f s   ratio %6.2f\n' "$name" "$(median "${ours[@]}")" \
        "$(median "${own[@]}")" "$(median "${ratios[@]}")"
}

# One Tab lists, so that the question comes at once, as it does in zsh.
lists="bind 'set show-all-if-ambiguous on'"
! wanted bash || tab_pair bash "bash --norc --noprofile" "$lists; source <(sealprint completion bash)"
if ! wanted bash3.2; then
    :
elif [[ -x $bash32 ]]; then
    tab_pair "bash 3.2" "$bash32 --norc --noprofile" "$lists; eval \"\$(sealprint completion bash)\""
else
    echo "bash 3.2: none at $bash32 (scripts/test.sh builds it)"
fi
! wanted zsh || tab_pair zsh "zsh -f" 'autoload -Uz compinit && compinit -u -D; source <(sealprint completion zsh)'
