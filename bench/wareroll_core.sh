#!/usr/bin/env bash
# Times wareroll's platform-neutral parsing and report writing natively on
# 1,000,000-line listings of three sources (best of RUNS), and prints a hash of
# each report so that two versions of the code can be checked to write the same bytes.
#
# usage: bench/wareroll_core.sh [RUNS]   (CXX=compiler, OUT=binary to build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
out=${OUT:-/tmp/wareroll_core_bench}
core=(byte_buffer.cpp byte_buffer_posix.cpp report.cpp splitters.cpp sources.cpp install_date.cpp)
"${CXX:-c++}" -std=c++20 -O2 -g -Iwareroll -o "$out" bench/wareroll_core_bench.cpp \
  "${core[@]/#/wareroll/}"
"$out" "$runs"
