#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then builds and tests both
# presets (native, and windows under Wine), checks the release packages and
# runs the fuzzers briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/requirements.sh
install_requirements
# Ninja builds on every core already; ctest runs one test at a time unless told.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

yamllint --strict .github/workflows .yamllint

# The PowerShell grammar that parses the completion scripts, at the locked versions. tree-sitter's
# prebuilt binary wants a newer libstdc++ than Debian 12 has, so its install script builds it
# (node-gyp with g++, make and Debian's Node headers). Debian's node-gyp keeps gyp in Debian's
# Python, which another python3 first on PATH would not see.
tools=sealprint/test_tools
if [[ ! -d $tools/node_modules || $tools/package-lock.json -nt $tools/node_modules/.package-lock.json ]]; then
  echo "installing the npm packages of $tools"
  [[ -x /usr/bin/python3 ]] && export PYTHON=/usr/bin/python3
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
fi

# The workflow presets' steps, with warnings as errors.
for preset in native windows; do
  cmake --preset "$preset" -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The release packages of the last commit, made twice from two clones and compared.
bash scripts/package_check.sh

if runtime=$(fuzzer_runtime); then
  cmake --preset fuzz -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset fuzz
  scripts/fuzz.sh build/fuzz "${FUZZ_SECONDS:-30}"
else
  echo "fuzz: SKIPPED, libFuzzer's runtime is missing: $runtime (Debian: apt-get install libclang-rt-dev)" >&2
fi
