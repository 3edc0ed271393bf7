# shellcheck shell=bash
# What the README's two commands need on Debian, installed with apt-get when
# missing (through sudo when not root). Sourced by scripts/demo.sh and
# scripts/test.sh, so both install the same things.

# command-or-file (alternatives joined by |)  package
requirements=(
  "cmake cmake"
  "ninja ninja-build"
  "g++ g++"
  # The fuzz preset's compiler: Debian 12's default clang (14) cannot compile libstdc++'s <expected>.
  "clang++-19 clang-19"
  "x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
  # The names and folders that cmake/mingw-w64-x86_64.cmake searches.
  "wine64|wine|/usr/lib/wine/wine64|/usr/lib/wine64/wine64 wine64"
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
  "yamllint yamllint"
  # The fuzzers' strict reading of the report.
  "/usr/include/nlohmann/json.hpp nlohmann-json3-dev"
  # The PowerShell grammar test: npm packages, one of them built by node-gyp.
  "node nodejs"
  "npm npm"
  "make make"
)

# libFuzzer's runtime for the clang that the fuzz preset uses; it ships apart from clang.
# Prints where it must be; fails when it is not there.
fuzzer_runtime() {
  command -v clang++-19 >/dev/null || { echo "no clang++-19"; return 1; }
  local runtime
  # Debian's clang 19 keeps its runtimes in the older per-system layout, not its runtime folder.
  runtime="$(clang++-19 -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a"
  echo "$runtime"
  [[ -e $runtime ]]
}

as_root() {
  if ((EUID == 0)); then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "need root, or sudo, to run: $*" >&2
    return 1
  fi
}

install_requirements() {
  local requirement what package alternative missing=()
  for requirement in "${requirements[@]}"; do
    read -r what package <<<"$requirement"
    local found=
    IFS='|' read -ra alternatives <<<"$what"
    for alternative in "${alternatives[@]}"; do
      if [[ $alternative == /* ]]; then [[ -e $alternative ]] && found=1
      else command -v "$alternative" >/dev/null && found=1; fi
    done
    [[ $found ]] || missing+=("$package")
  done
  fuzzer_runtime >/dev/null || missing+=(libclang-rt-19-dev)
  ((${#missing[@]})) || return 0
  echo "installing missing packages: ${missing[*]}"
  # apt's chatter is shown only when it fails.
  local apt_log status=0
  apt_log=$(mktemp)
  { as_root apt-get update -qq &&
      as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; } \
    >"$apt_log" 2>&1 || status=$?
  ((status == 0)) || cat "$apt_log" >&2
  rm -f "$apt_log"
  return $status
}
