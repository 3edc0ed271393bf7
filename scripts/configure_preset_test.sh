#!/usr/bin/env bash
# configure_preset (scripts/configure_preset.sh) on the fuzz preset's folder as a configure
# without clang 19 leaves it: it configures it afresh, where configuring on top of it fails; and
# a folder whose configure completed keeps the settings in its cache.
# usage: scripts/configure_preset_test.sh   (exit status 77, a skip, without clang++-19)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++-19 >/dev/null ||
  { echo "SKIP: no clang++-19, which the fuzz preset configures with"; exit 77; }
source scripts/configure_preset.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  cat "$work/log"
  echo "FAIL: $*"
  exit 1
}

# The programs on PATH but clang's, as on a machine without clang 19.
mkdir "$work/bin"
shopt -s nullglob
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
  for program in "$folder"/*; do
    name=${program##*/}
    [[ $name == clang* || -e $work/bin/$name ]] || ln -s "$program" "$work/bin/$name"
  done
done
build=$work/fuzz
if PATH=$work/bin cmake --preset fuzz -B "$build" >"$work/log" 2>&1; then
  fail "the fuzz preset configured without clang++-19 on PATH"
fi

configure_preset fuzz "$build" -DWARNINGS_AS_ERRORS=ON >"$work/log" 2>&1 ||
  fail "configure_preset fuzz, after a configure that found no compiler"
grep -q 'configuring it afresh' "$work/log" || fail "configure_preset did not say it starts afresh"
configure_preset fuzz "$build" >"$work/log" 2>&1 || fail "configure_preset fuzz, a second time"
! grep -q 'afresh' "$work/log" || fail "a folder whose configure completed was configured afresh"
grep -q '^WARNINGS_AS_ERRORS:BOOL=ON$' "$build/CMakeCache.txt" ||
  fail "a folder whose configure completed lost a setting of its cache"
echo "ok   a folder that a failed configure left is configured afresh, a configured one kept"
