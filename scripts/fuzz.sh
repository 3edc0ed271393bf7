#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a few seconds each, side by side.
set -euo pipefail
build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
pids=()
# Every add_fuzzer target: the executables whose names end in _fuzz.
mapfile -t fuzzers < <(find "$build"/wareroll "$build"/sealprint -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  "$fuzzer" -max_total_time="$seconds" -max_len=4096 "$corpus" >"$build/$name.log" 2>&1 &
  pids+=("$!:$name")
done
status=0
for entry in "${pids[@]}"; do
  if wait "${entry%%:*}"; then
    echo "fuzz ${entry#*:}: no crash in ${seconds}s"
  else
    echo "fuzz ${entry#*:}: FAILED"; tail -n 40 "$build/${entry#*:}.log"; status=1
  fi
done
exit $status
