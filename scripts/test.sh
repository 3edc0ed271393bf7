#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then builds and tests both
# presets (native, and windows under Wine) and runs the fuzzers briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/requirements.sh
install_requirements
# Ninja builds on every core already; ctest runs one test at a time unless told.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

yamllint --strict .github/workflows .yamllint

# The workflow presets' steps, with warnings as errors.
for preset in native windows; do
  cmake --preset "$preset" -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

if runtime=$(fuzzer_runtime); then
  cmake --preset fuzz -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset fuzz
  scripts/fuzz.sh build/fuzz "${FUZZ_SECONDS:-30}"
else
  echo "fuzz: SKIPPED, libFuzzer's runtime is missing: $runtime (Debian: apt-get install libclang-rt-dev)" >&2
fi
