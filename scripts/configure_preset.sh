# shellcheck shell=bash
# Configures a preset's build folder, afresh when its last configure did not complete. A configure
# that stopped early (the fuzz preset's before clang 19 is installed, say) leaves a cache of
# half-found tools; configured again on top of it, CMake fails far from the cause (on the install
# rules' RPATH). A folder whose configure completed keeps its cache: it has the generator's
# build.ninja, which CMake writes last. Sourced by scripts/include_check.sh.
# usage: configure_preset PRESET FOLDER [CMAKE_ARGUMENT...]
configure_preset() {
  local preset=$1 folder=$2 fresh=()
  shift 2
  if [[ -f $folder/CMakeCache.txt && ! -f $folder/build.ninja ]]; then
    echo "$folder: its last configure did not complete; configuring it afresh" >&2
    fresh=(--fresh)
  fi
  # Written so that an empty array passes set -u in bash before 4.4 (macOS's 3.2) too.
  cmake --preset "$preset" -B "$folder" ${fresh[@]+"${fresh[@]}"} "$@"
}
