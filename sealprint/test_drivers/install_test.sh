#!/usr/bin/env bash
# Installs the build below a temporary root (DESTDIR), checks the installed files, checks that
# each shell reads its completion folder by default, that an install below a prefix of one's own
# writes nothing outside it, and completes in real shells from the installed scripts.
# usage: install_test.sh BUILD_DIR SOURCE_DIR PREFIX "HAND_SET_SHELLS" SHELL=FILE...
# (each shell's completion file absolute, as the build installs it; HAND_SET_SHELLS those whose
# folder was set by hand, which are installed there but need not be read by default)
set -euo pipefail
usage="usage: install_test.sh BUILD_DIR SOURCE_DIR PREFIX HAND_SET_SHELLS SHELL=FILE..."
(($# >= 5)) || { echo "$usage" >&2; exit 2; }
build=$1 source_dir=$2 prefix=$3 hand_set=" $4 "
# shell=installed file
files=("${@:5}")
root=$(mktemp -d "${TMPDIR:-/tmp}/sealprint-install.XXXXXX")
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" >/dev/null

status=0
fail() { echo "FAIL $*"; status=1; }
program=$root$prefix/bin/sealprint
[[ -x $program ]] || fail "$prefix/bin/sealprint missing"
for entry in "${files[@]}"; do
  shell=${entry%%=*} file=${entry#*=}
  if [[ ! -s $root$file ]]; then
    fail "$file missing or empty"
  elif ! cmp -s "$root$file" <("$program" completion "$shell"); then
    fail "$file differs from 'sealprint completion $shell'"
  fi
done
man_page=$root$prefix/share/man/man1/sealprint.1
if [[ ! -s $man_page ]]; then
  fail "$prefix/share/man/man1/sealprint.1 missing"
else
  # Each formatter that is here: groff on Debian, mandoc on macOS (which has no groff); the style
  # notes of mandoc (lines over 80 bytes and such) are not faults.
  checked=
  if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z -Tutf8 "$man_page" 2>&1) || fail "groff: $warnings"
    [[ -z $warnings ]] || fail "groff warnings: $warnings"
    checked=1
  fi
  if command -v mandoc >/dev/null; then
    warnings=$(mandoc -Tlint -Wwarning "$man_page" 2>&1) || fail "mandoc -Tlint: $warnings"
    checked=1
  fi
  [[ $checked ]] || echo "note: neither groff nor mandoc here to check the man page"
fi
((status == 0)) && echo "ok   installed files: the program, the man page and the completion files of ${#files[@]} shells"

# The folders each shell reads, one a line, with a clean home and none of the XDG variables.
home=$root/home
mkdir -p "$home"
# data_dirs: an XDG_DATA_DIRS to give them, none when empty.
data_dirs=
clean() { env -i HOME="$home" PATH="$PATH" ${data_dirs:+"XDG_DATA_DIRS=$data_dirs"} "$@"; }
bash_completion=/usr/share/bash-completion/bash_completion
if command -v pkg-config >/dev/null && pkg-config --exists bash-completion; then
  bash_completion=$(pkg-config --variable=prefix bash-completion)/share/bash-completion/bash_completion
fi
read_folders() {
  case $1 in
  # bash-completion's loader, traced as it tries each folder for a file for sealprint (2.11 asks
  # [[ -d FOLDER ]], 2.16 [[ ! -d FOLDER ]]).
  bash)
    [[ -r $bash_completion ]] || return 1
    clean bash --norc --noprofile -c "source '$bash_completion'; set -x; __load_completion sealprint; exit 0" 2>&1 |
      sed -n 's|^+* *\[\[ \(! \)\{0,1\}-d \(.*\) \]\]$|\2|p'
    ;;
  zsh) command -v zsh >/dev/null && clean zsh -fc 'print -rl -- $fpath' 2>/dev/null ;;
  fish) command -v fish >/dev/null && clean fish -c 'printf "%s\n" $fish_complete_path' 2>/dev/null ;;
  esac
}
for entry in "${files[@]}"; do
  shell=${entry%%=*} folder=$(dirname "${entry#*=}")
  if ! folders=$(read_folders "$shell") || [[ -z $folders ]]; then
    echo "note: cannot ask $shell which folders it reads"
  elif grep -qxF -- "$folder" <<<"$folders"; then
    echo "ok   $shell reads $folder"
  elif [[ $shell == fish ]] && data_dirs=$prefix/share read_folders fish | grep -qxF -- "$folder"; then
    # Fish reads no other prefix's folder by default; desktop sessions name /usr/local/share.
    echo "note: fish reads $folder where XDG_DATA_DIRS names $prefix/share"
  elif [[ $hand_set == *" $shell "* ]]; then
    echo "note: $shell does not read $folder (set by hand) unless told"
  else
    fail "$shell does not read $folder, where the $shell file is installed by default; it reads:"
    sed 's/^/       /' <<<"$folders"
  fi
done

# As a user installs below a prefix of their own, chosen at install time: every file below it
# but those whose folder was set by hand to one outside. DESTDIR keeps a faulty install from
# writing into this machine's folders.
own=/sealprint-own-prefix
DESTDIR=$root/own cmake --install "$build" --prefix "$own" >/dev/null
outside=
while IFS= read -r file; do
  for entry in "${files[@]}"; do
    shell=${entry%%=*}
    [[ $hand_set == *" $shell "* && $file == "$root/own${entry#*=}" ]] && continue 2
  done
  outside+="       ${file#"$root/own"}"$'\n'
done < <(find "$root/own" ! -type d ! -path "$root/own$own/*")
if [[ $outside ]]; then
  fail "cmake --install --prefix $own writes outside it:"
  printf %s "$outside"
else
  echo "ok   cmake --install --prefix $own writes only below it"
fi

# 77 (some shell missing: ctest's SKIP_RETURN_CODE) is passed on unless something failed here.
shells=0
installed=()
for entry in "${files[@]}"; do
  installed+=("${entry%%=*}=$root$(dirname "${entry#*=}")")
done
python3 "$source_dir/test_drivers/completion_shell_test.py" --installed "$root$prefix/bin" "${installed[@]}" ||
  shells=$?
if ((status == 0 && shells == 77)); then exit 77; fi
((shells == 0)) || status=1
exit $status
