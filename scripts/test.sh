#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then builds and tests both
# presets (native, and windows under Wine) and runs the fuzzers briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

# command-or-file  package
requirements=(
  "cmake cmake"
  "ninja ninja-build"
  "g++ g++"
  "clang++ clang"
  "x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
  "/usr/lib/wine/wine64 wine64"
  "/usr/src/googletest/CMakeLists.txt googletest"
  "/usr/include/openssl/evp.h libssl-dev"
  "openssl openssl"
  "sha256sum coreutils"
  "script bsdutils"
  "tmux tmux"
  "zsh zsh"
  "fish fish"
  "python3 python3"
  "groff groff-base"
  "/usr/share/bash-completion/bash_completion bash-completion"
  "/usr/include/nlohmann/json.hpp nlohmann-json3-dev" # the fuzz preset's report check
)
missing=()
for requirement in "${requirements[@]}"; do
  read -r what package <<<"$requirement"
  if [[ $what == /* ]]; then [[ -e $what ]] && continue
  else command -v "$what" >/dev/null && continue; fi
  missing+=("$package")
done
# The fuzzer runtime ships apart from clang itself.
if ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  missing+=(libclang-rt-dev)
fi
if ((${#missing[@]})); then
  echo "installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The workflow presets' steps, with warnings as errors.
for preset in native windows; do
  cmake --preset "$preset" -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

if compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  cmake --preset fuzz -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset fuzz
  scripts/fuzz.sh build/fuzz "${FUZZ_SECONDS:-30}"
fi
