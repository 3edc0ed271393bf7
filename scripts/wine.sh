# shellcheck shell=bash
# Wine as the windows preset starts it (cmake/wine.cmake), so that
# the scripts run the same Wine, the same way, as ctest. Sourced after
# `cmake --preset windows`.
# usage: find_wine BUILD_DIR   sets the array wine (the command that starts a
#                              Windows program) and wineserver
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
