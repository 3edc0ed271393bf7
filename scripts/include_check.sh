#!/usr/bin/env bash
# Checks that every tracked C++ file includes the headers of what it uses and none that it does
# not (clang-tidy 19's misc-include-cleaner, set up in .clang-tidy), so that a header which one
# standard library happens to bring in cannot hide a missing include until a newer compiler.
# Each file is checked with the build that compiles it for its platform: the native, windows
# (mingw-w64), macos (Zig's Darwin headers and libc++) or fuzz preset's compile database, which it
# configures first (a few seconds once configured; afresh where a configure did not complete,
# scripts/configure_preset.sh). Headers are checked as
# translation units of their own. scripts/include_check_plan.py picks the database per file and
# fails on a tracked file that none compiles.
# usage: scripts/include_check.sh [--fix]    (jobs: CMAKE_BUILD_PARALLEL_LEVEL, else one per core)
#   --fix  lets clang-tidy add and drop the includes, formats the changed files, checks again;
#          review the result (an include it adds may land above a #define that must precede it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/requirements.sh
install_requirements

fix=
case ${1-} in
  '') ;;
  --fix) fix=--fix ;;
  *) echo "usage: scripts/include_check.sh [--fix]" >&2; exit 2 ;;
esac

presets=(native windows macos)
# The fuzz preset's sanitizers need the runtime that comes with libFuzzer's; without it the
# fuzzers are checked in the native build, which compiles them to replay their inputs.
if fuzzer_runtime >/dev/null; then
  presets+=(fuzz)
else
  echo "include check: the fuzzers are checked in the native build: libFuzzer's runtime is missing" >&2
fi
source scripts/configure_preset.sh
for preset in "${presets[@]}"; do
  configure_preset "$preset" "build/$preset" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  # Files that the build writes and the code includes (the embedded completion scripts).
  generated=$(cmake --build --preset "$preset" --target help |
    sed -n 's/^\([^:]*\.\(inc\|h\)\): CUSTOM_COMMAND$/\1/p')
  if [[ $generated ]]; then
    # shellcheck disable=SC2086 # one target per word; build paths hold no blanks
    cmake --build --preset "$preset" --target $generated >/dev/null
  fi
done

plan=$(mktemp -d)
trap 'rm -rf "$plan"' EXIT
python3 scripts/include_check_plan.py "$plan" "${presets[@]}" >"$plan/files"

# check [--fix]: one clang-tidy per file, its output shown whole and only when it fails.
check() {
  tr '\t\n' '\0\0' <"$plan/files" |
    xargs -0 -r -n 2 -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" sh -c '
      out=$(clang-tidy-19 --quiet $0 -p "$1" "$2" 2>&1) || { printf "%s\n" "$out"; exit 1; }' "$@"
}
if [[ $fix ]]; then
  cut -f2 "$plan/files" | xargs -d '\n' sha1sum >"$plan/before"
  check --fix >/dev/null || true
  # The files that clang-tidy changed, as sha1sum -c names them.
  { sha1sum -c --quiet "$plan/before" 2>/dev/null || true; } | sed -n 's/: FAILED$//p' |
    xargs -d '\n' -r clang-format-19 -i
fi
if ! check ""; then
  echo "include check: FAILED; add the missing includes and drop the unused ones" \
    "(scripts/include_check.sh --fix writes them)" >&2
  exit 1
fi
awk -F'\t' '{ sub(/.*\//, "", $1); count[$1]++; total++ }
  END { for (preset in count) { each = each sep preset " " count[preset]; sep = ", " }
        print "include check: " total " files include what they use (" each ")" }' "$plan/files"
