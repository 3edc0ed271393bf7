#!/usr/bin/env bash
# Builds the release packages into dist/, each from a clean configure in a build folder of its
# own, with the SPDX document of each, and SHA256SUMS; prints what it made.
#   wareroll   wareroll-VERSION-windows-x86_64.zip, cross-built with mingw-w64 (Debian)
#   sealprint  sealprint-VERSION-OS-ARCH.tar.gz for this machine (macOS or Linux)
# Only the files it makes are replaced in dist/, and only once every package is built, all of them
# or none; the lines of SHA256SUMS for the other files there stay as they were. One run at a time
# in a clone: a second one refuses while the first holds build/package.lock.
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
# As sbom.py takes it (release_inputs.py), asked here before the builds.
if [[ ! $repository =~ ^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?/[A-Za-z0-9._-]+$ ||
      ${repository#*/} == . || ${repository#*/} == .. ]]; then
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

# A second run would delete the first one's build folder under it. The lock is flock(2)'s, which
# macOS has but not its flock command: python3 takes it on the file open as descriptor 9, which
# this shell and its children keep, so that it ends with the last of them however the run ends.
mkdir -p build
exec 9>build/package.lock
locked=0
python3 -c '
import fcntl, sys
try:
    fcntl.flock(9, fcntl.LOCK_EX | fcntl.LOCK_NB)
except BlockingIOError:
    sys.exit(75)
' || locked=$?
if ((locked == 75)); then
  echo "package.sh: another scripts/package.sh is running in this clone (it holds" \
    "build/package.lock); run me again once it ends" >&2
  exit 1
elif ((locked != 0)); then
  echo "package.sh: cannot lock build/package.lock" >&2
  exit 1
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
  # The last line too when no line feed ends it.
  while read -r line || [[ -n $line ]]; do
    file=${line#* }
    file=${file# }
    file=${file#\*}
    case " $made " in *" $file "*) continue ;; esac
    [[ ! -f $dist/$file ]] || printf '%s\n' "$line" >>"$kept"
  done <"$dist/SHA256SUMS"
fi
# shellcheck disable=SC2086 # the names hold no blanks
if command -v sha256sum >/dev/null; then
  (cd "$out" && sha256sum $made) >"$out/SHA256SUMS.made"
else
  (cd "$out" && shasum -a 256 $made) >"$out/SHA256SUMS.made"
fi

# Every file goes beside its place first, as NAME.partial, SHA256SUMS too, and then each is
# renamed over its place, SHA256SUMS last: what can fail (a folder in the way, no room, no
# permission) fails before the first rename and takes the partial files back, and a run killed
# on the way leaves the SHA256SUMS before it whole, which the next run reads for the lines it
# keeps. mv would move a file into a folder in its way: none may be there.
for file in $made SHA256SUMS; do
  for place in "$dist/$file" "$dist/$file.partial"; do
    if [[ -d $place ]]; then
      echo "package.sh: $place is a folder: nothing in $dist/ is replaced" >&2
      exit 1
    fi
  done
done
partials=
remove_partials() {
  for file in $partials; do rm -f "$dist/$file.partial"; done
}
trap remove_partials EXIT
for file in $made; do
  partials="$partials $file"
  mv -f "$out/$file" "$dist/$file.partial"
done
partials="$partials SHA256SUMS"
cat "$kept" "$out/SHA256SUMS.made" >"$dist/SHA256SUMS.partial"
for file in $made SHA256SUMS; do
  mv -f "$dist/$file.partial" "$dist/$file"
done
partials=
cd "$dist"
echo "made in $dist/:"
for file in $made SHA256SUMS; do
  echo "  $file ($(wc -c <"$file" | tr -d ' ') bytes)"
done
cat SHA256SUMS
