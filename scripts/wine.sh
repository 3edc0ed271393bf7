# shellcheck shell=bash
# Wine as the windows preset found it (cmake/mingw-w64-x86_64.cmake), so that
# the scripts run the same Wine as ctest. Sourced after `cmake --preset windows`.
# usage: find_wine BUILD_DIR   sets wine and wineserver
find_wine() {
  wine=$(sed -n 's/^WINE_PROGRAM:FILEPATH=//p' "$1/CMakeCache.txt")
  [[ -x $wine ]] || { echo "no Wine in $1/CMakeCache.txt; configure the windows preset first" >&2; return 1; }
  wineserver=$(dirname "$wine")/wineserver
  [[ -x $wineserver ]] || wineserver=$(command -v wineserver)
}
