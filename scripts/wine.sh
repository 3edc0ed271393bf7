#!/usr/bin/env bash
# Wine as the windows preset starts it (cmake/wine.cmake), so that
# the scripts run the same Wine, the same way, as ctest. Sourced after
# `cmake --preset windows`.
# usage: find_wine BUILD_DIR   sets the array wine (the command that starts a
#                              Windows program) and wineserver
#
# Run, it starts one Windows test program as ctest does, in the tests' own Wine prefix
# (build/windows/wineprefix, made when missing), never ~/.wine, from the program's folder:
# usage: scripts/wine.sh PROGRAM.exe [ARGUMENT...]
#   e.g. scripts/wine.sh build/windows/wareroll/wareroll_test.exe --gtest_filter='Wareroll.*'
find_wine() {
  local cache=$1/CMakeCache.txt program
  IFS=';' read -ra wine < <(sed -n 's/^WINE_COMMAND:INTERNAL=//p' "$cache")
  program=$(sed -n 's/^WINE_PROGRAM:FILEPATH=//p' "$cache")
  [[ ${#wine[@]} -gt 0 && -x $program ]] || {
    echo "no Wine in $cache; configure the windows preset first" >&2
    return 1
  }
  wineserver=$(dirname "$program")/wineserver
  [[ -x $wineserver ]] || wineserver=$(command -v wineserver)
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  [[ $# -ge 1 && -f $1 ]] || {
    echo "usage: scripts/wine.sh PROGRAM.exe [ARGUMENT...] (a program of the windows preset's build)" >&2
    exit 2
  }
  program=$(realpath "$1")
  shift
  build=$(realpath "$(dirname "$0")/../build/windows")
  find_wine "$build"
  export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [[ -d $WINEPREFIX ]] || "${wine[@]}" wineboot --init >/dev/null 2>&1
  cd "$(dirname "$program")"
  exec "${wine[@]}" "$program" "$@"
fi
