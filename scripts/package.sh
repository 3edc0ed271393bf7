#!/usr/bin/env bash
# Builds the release packages into dist/, each from a clean configure in a build folder of its
# own, and SHA256SUMS over them; prints what it made.
#   wareroll   wareroll-VERSION-windows-x86_64.zip, cross-built with mingw-w64 (Debian)
#   sealprint  sealprint-VERSION-OS-ARCH.tar.gz for this machine (macOS or Linux)
# Keeps to what macOS has (bash 3.2, BSD tools): the archives are written by archive.py.
# usage: scripts/package.sh [wareroll] [sealprint]    (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

(($#)) || set -- wareroll sealprint
for package in "$@"; do
  case $package in
    wareroll | sealprint) ;;
    *) echo "usage: scripts/package.sh [wareroll] [sealprint]" >&2; exit 2 ;;
  esac
done

if [[ $(uname -s) == Linux ]] && command -v apt-get >/dev/null; then
  source scripts/requirements.sh
  install_package_requirements
fi

# Every time the packages hold is the last commit's: the PE header's and the archive members'.
if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
  echo "package.sh: the packages take their time from the last commit, so run me in a git clone" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH
# Apple's ar and linker would record the object files' times.
export ZERO_AR_DATE=1
export LC_ALL=C
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "package.sh: note: packaging uncommitted changes, with the last commit's time" >&2
fi

build=build/package
dist=dist
rm -rf "$build" "$dist"
mkdir -p "$build/stage" "$dist"

# build PRESET FOLDER [CACHE SETTINGS...]: the preset's build without tests, in FOLDER.
build() {
  local preset=$1 folder=$2
  shift 2
  cmake --preset "$preset" -B "$folder" -DBUILD_TESTING=OFF -DREPRODUCIBLE=ON "$@" >/dev/null
  cmake --build "$folder"
}

version_of() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# fill TEMPLATE VERSION PLATFORM: the text with its place holders filled in, on standard output.
fill() {
  sed -e "s/@VERSION@/$2/g" -e "s/@PLATFORM@/$3/g" "$1"
}

made=
package_wareroll() {
  local folder=$build/windows platform=windows-x86_64 version name stage
  build windows "$folder"
  version=$(version_of "$folder")
  name=wareroll-$version-$platform
  stage=$build/stage/$name
  cmake --install "$folder" --prefix "$root/$build/install-windows" --strip >/dev/null
  mkdir -p "$stage/licenses"
  cp "$build/install-windows/bin/wareroll.exe" "$stage/"
  fill packaging/wareroll/README.txt "$version" "$platform" >"$stage/README.txt"
  cp packaging/licenses/mingw-w64.txt "$stage/licenses/"
  python3 scripts/archive.py "$dist/$name.zip" "$stage"
  made="$made $name.zip"
}

package_sealprint() {
  local folder=$build/native os version platform name stage docs
  case $(uname -s) in
    Darwin) os=macos ;;
    Linux) os=linux ;;
    *) echo "package.sh: no sealprint package for $(uname -s)" >&2; exit 1 ;;
  esac
  platform=$os-$(uname -m)
  # The C library stays shared: see packaging/sealprint/notices-linux.txt. The completion files go
  # where the shells look below whatever prefix the package is unpacked under, not where this
  # machine's shells look.
  build native "$folder" -DSEALPRINT_STATIC_C_LIBRARY=OFF \
    -DSEALPRINT_BASH_COMPLETION_DIR=share/bash-completion/completions \
    -DSEALPRINT_ZSH_COMPLETION_DIR=share/zsh/site-functions \
    -DSEALPRINT_FISH_COMPLETION_DIR=share/fish/vendor_completions.d
  version=$(version_of "$folder")
  name=sealprint-$version-$platform
  stage=$build/stage/$name
  cmake --install "$folder" --prefix "$root/$stage" --strip >/dev/null
  docs=$stage/share/doc/sealprint
  mkdir -p "$docs"
  {
    fill packaging/sealprint/README.txt "$version" "$platform"
    cat "packaging/sealprint/notices-$os.txt"
  } >"$docs/README.txt"
  if [[ $os == linux ]]; then
    mkdir -p "$docs/licenses"
    cp packaging/licenses/openssl.txt packaging/licenses/Apache-2.0.txt "$docs/licenses/"
  fi
  python3 scripts/archive.py "$dist/$name.tar.gz" "$stage"
  made="$made $name.tar.gz"
}

for package in "$@"; do
  "package_$package"
done

cd "$dist"
# shellcheck disable=SC2086 # the names hold no blanks
if command -v sha256sum >/dev/null; then
  sha256sum $made >SHA256SUMS
else
  shasum -a 256 $made >SHA256SUMS
fi
echo "made in $dist/:"
for file in $made SHA256SUMS; do
  echo "  $file ($(wc -c <"$file" | tr -d ' ') bytes)"
done
cat SHA256SUMS
