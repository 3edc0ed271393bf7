#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a few seconds each, side by side. Each starts from the
# inputs kept beside its source (PROGRAM/fuzz/regressions/FUZZER/, read only) and from what
# earlier runs found; new inputs go to BUILD_DIR/corpus/FUZZER/, and a failing input to
# BUILD_DIR/finds/FUZZER/, to be kept among the regressions once it is fixed.
set -euo pipefail
build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
source_root=$(cd "$(dirname "$0")/.." && pwd)
pids=()
# Every add_fuzzer target: the executables whose names end in _fuzz.
mapfile -t fuzzers < <(find "$build"/wareroll "$build"/sealprint -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  program=$(basename "$(dirname "$fuzzer")")
  corpus="$build/corpus/$name"
  finds="$build/finds/$name"
  mkdir -p "$corpus" "$finds"
  # libFuzzer writes new inputs into the first folder only.
  folders=("$corpus")
  seeds="$source_root/$program/fuzz/regressions/$name"
  if [[ -d $seeds ]]; then
    folders+=("$seeds")
  fi
  "$fuzzer" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$finds/" "${folders[@]}" \
    >"$build/$name.log" 2>&1 &
  pids+=("$!:$name")
done
status=0
for entry in "${pids[@]}"; do
  if wait "${entry%%:*}"; then
    echo "fuzz ${entry#*:}: no crash in ${seconds}s"
  else
    echo "fuzz ${entry#*:}: FAILED, the input is in $build/finds/${entry#*:}/"
    tail -n 40 "$build/${entry#*:}.log"; status=1
  fi
done
exit $status
