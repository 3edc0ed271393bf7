#!/usr/bin/env bash
# Times wareroll's platform-neutral parsing and report writing natively on
# 1,000,000-line listings of three sources (best of RUNS), and prints a hash of
# each report so that two versions of the code can be checked to write the same bytes.
#
# usage: bench/wareroll_core.sh [RUNS]   (BUILD=folder: another native build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD:-build/native}
if [[ ! -f $build/build.ninja ]]; then
  cmake --preset native >/dev/null
fi
cmake --build "$build" --target wareroll_core_bench >/dev/null
"$build/wareroll/wareroll_core_bench" "$runs"
