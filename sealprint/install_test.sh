#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the installed files and
# completes in real shells from the installed scripts.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
source_dir=${2:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/sealprint-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() { echo "FAIL $*"; status=1; }
[[ -x $prefix/bin/sealprint ]] || fail "bin/sealprint missing"
# installed file : the shell whose script it must be
for entry in share/bash-completion/completions/sealprint:bash \
             share/zsh/site-functions/_sealprint:zsh \
             share/fish/vendor_completions.d/sealprint.fish:fish; do
  file=$prefix/${entry%:*}
  if [[ ! -s $file ]]; then
    fail "${entry%:*} missing or empty"
  elif ! cmp -s "$file" <("$prefix/bin/sealprint" completion "${entry#*:}"); then
    fail "${entry%:*} differs from 'sealprint completion ${entry#*:}'"
  fi
done
man_page=$prefix/share/man/man1/sealprint.1
if [[ ! -s $man_page ]]; then
  fail "share/man/man1/sealprint.1 missing"
elif command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z -Tutf8 "$man_page" 2>&1) || fail "groff: $warnings"
  [[ -z $warnings ]] || fail "groff warnings: $warnings"
fi
((status == 0)) && echo "ok   installed files in bin/, share/man/man1 and the shells' share/ folders"

# 77 (some shell missing: ctest's SKIP_RETURN_CODE) is passed on unless something failed here.
shells=0
python3 "$source_dir/completion_shell_test.py" --prefix "$prefix" || shells=$?
if ((status == 0 && shells == 77)); then exit 77; fi
((shells == 0)) || status=1
exit $status
