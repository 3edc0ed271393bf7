#!/usr/bin/env bash
# Builds the release packages into dist/, each from a clean configure in a build folder of its
# own, with the SPDX document of each, and SHA256SUMS; prints what it made.
#   wareroll   wareroll-VERSION-windows-x86_64.zip, cross-built with mingw-w64 (Debian)
#   sealprint  sealprint-VERSION-OS-ARCH.tar.gz for this machine (macOS or Linux)
# Only the files it makes are replaced in dist/, and only once every package is built; the
# lines of SHA256SUMS for the other files there stay as they were.
# The SPDX documents name the GitHub repository (OWNER/NAME) whose tag the release is built from:
# --repository, else the one that the remote "origin" names.
# Keeps to what macOS has (bash 3.2, BSD tools): the archives are written by archive.py.
# usage: scripts/package.sh [--repository OWNER/NAME] [wareroll] [sealprint]   (both when none)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/shells.sh

usage() {
  echo "usage: scripts/package.sh [--repository OWNER/NAME] [wareroll] [sealprint]" >&2
  exit 2
}
repository=
packages=
while (($#)); do
  case $1 in
    --repository) (($# > 1)) || usage; repository=$2; shift ;;
    wareroll | sealprint) packages="$packages $1" ;;
    *) usage ;;
  esac
  shift
done
[[ $packages ]] || packages="wareroll sealprint"
if [[ -z $repository ]]; then
  origin=$(git remote get-url origin 2>/dev/null || true)
  repository=$(printf '%s\n' "$origin" | sed -n -E 's#^(https://|ssh://git@|git@)github\.com[:/]([^/]+/[^/]+)$#\2#p')
  repository=${repository%.git}
fi
if [[ ! $repository =~ ^[A-Za-z0-9._-]+/[A-Za-z0-9._-]+$ ]]; then
  echo "package.sh: give the GitHub repository as --repository OWNER/NAME (origin is no GitHub URL)" >&2
  exit 2
fi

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
# Everything is made in out/ and moves to dist/ at the end.
out=$build/out
rm -rf "$build"
mkdir -p "$build/stage" "$out" "$dist"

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

# pack ARCHIVE FOLDER PROGRAM BUILD RUNTIME: the archive of FOLDER and its SPDX document, in out/.
pack() {
  local archive=$1 folder=$2 program=$3 from=$4 runtime=$5 document
  document=${archive%.zip}
  document=${document%.tar.gz}.spdx.json
  python3 scripts/archive.py "$out/$archive" "$folder"
  python3 scripts/sbom.py --archive "$out/$archive" --stage "$folder" --program "$program" \
    --build "$from" --runtime "$runtime" --repository "$repository" --output "$out/$document"
  made="$made $archive $document"
}

made=
package_wareroll() {
  local folder=$build/windows platform=windows-x86_64 version name stage
  build windows "$folder"
  version=$(version_of "$folder")
  name=wareroll-$version-$platform
  # winget and Scoop point into the zip at wareroll.exe: it stays at the root.
  stage=$build/stage/$name
  cmake --install "$folder" --prefix "$root/$build/install-windows" --strip >/dev/null
  mkdir -p "$stage/licenses"
  cp "$build/install-windows/bin/wareroll.exe" "$stage/"
  fill packaging/wareroll/README.txt "$version" "$platform" >"$stage/README.txt"
  cp LICENSE "$stage/LICENSE.txt"
  cp packaging/licenses/mingw-w64.txt "$stage/licenses/"
  pack "$name.zip" "$stage" wareroll.exe "$folder" windows
}

package_sealprint() {
  local folder=$build/native os version platform name top stage docs
  case $(uname -s) in
    Darwin) os=macos ;;
    Linux) os=linux ;;
    *) echo "package.sh: no sealprint package for $(uname -s)" >&2; exit 1 ;;
  esac
  platform=$os-$(uname -m)
  # The completion files go where the shells look below whatever prefix the package is unpacked
  # under, not where this machine's shells look.
  local members folders=() shell member
  members=$(completion_members)
  while read -r shell member; do
    folders+=("-DSEALPRINT_$(printf %s "$shell" | tr a-z A-Z)_COMPLETION_DIR=$(dirname "$member")")
  done <<<"$members"
  build native "$folder" "${folders[@]}"
  version=$(version_of "$folder")
  name=sealprint-$version-$platform
  # The tarball unpacks into one folder of its own name, which holds an install prefix.
  top=$build/stage/sealprint
  stage=$top/$name
  cmake --install "$folder" --prefix "$root/$stage" --strip >/dev/null
  docs=$stage/share/doc/sealprint
  mkdir -p "$docs"
  cp LICENSE "$docs/"
  {
    fill packaging/sealprint/README.txt "$version" "$platform"
    cat "packaging/sealprint/notices-$os.txt"
  } >"$docs/README.txt"
  if [[ $os == linux ]]; then
    mkdir -p "$docs/licenses"
    cp packaging/licenses/openssl.txt packaging/licenses/Apache-2.0.txt "$docs/licenses/"
  fi
  pack "$name.tar.gz" "$top" "$name/bin/sealprint" "$folder" "$os"
}

for package in $packages; do
  "package_$package"
done

# The lines of files that stay in dist/, as they were, then the new files'.
kept=$out/SHA256SUMS.kept
: >"$kept"
if [[ -f $dist/SHA256SUMS ]]; then
  while read -r line; do
    file=${line#* }
    file=${file# }
    file=${file#\*}
    case " $made " in *" $file "*) continue ;; esac
    [[ ! -f $dist/$file ]] || printf '%s\n' "$line" >>"$kept"
  done <"$dist/SHA256SUMS"
fi
# shellcheck disable=SC2086 # the names hold no blanks
(cd "$out" && for file in $made; do mv "$file" "$root/$dist/"; done)
cd "$dist"
# shellcheck disable=SC2086
if command -v sha256sum >/dev/null; then
  sha256sum $made >"$root/$out/SHA256SUMS.made"
else
  shasum -a 256 $made >"$root/$out/SHA256SUMS.made"
fi
# Written beside and renamed over: a run killed on the way leaves the SHA256SUMS before it whole,
# which the next run reads for the lines it keeps.
cat "$root/$kept" "$root/$out/SHA256SUMS.made" >SHA256SUMS.partial
mv -f SHA256SUMS.partial SHA256SUMS
echo "made in $dist/:"
for file in $made SHA256SUMS; do
  echo "  $file ($(wc -c <"$file" | tr -d ' ') bytes)"
done
cat SHA256SUMS
