#!/usr/bin/env bash
# Checks what scripts/archive.py packs and refuses (scripts/archive_test.py), what
# scripts/sbom.py names and refuses (scripts/sbom_test.py), how scripts/package.sh replaces what
# dist/ holds, against stand-ins for the builds (scripts/package_test.py), and the version check
# of the Homebrew formula (scripts/formula_check_test.py), then runs
# scripts/package.sh in two clones of this repository (its last commit), in folders of
# different path lengths and seconds apart, and checks that the packages come out byte for byte
# the same, that SHA256SUMS verifies them, and what they hold: the listed members, programs
# without debugging information or symbols, and the version where it shows; then checks their
# SPDX documents and the manifests rendered from them (scripts/manifests_test.py).
# usage: scripts/package_check.sh [OWNER/NAME]   (on Debian: the repository the documents name,
#                                                 a stand-in by default)
#        scripts/package_check.sh --macos DIST   (on a Mac: the sealprint package that
#                                                 scripts/package.sh sealprint made in DIST)
set -euo pipefail
cd "$(dirname "$0")/.."
repository=${1:-example-owner/example-repo}
export LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

source scripts/shells.sh
# The members of a sealprint package below its one folder TOP, files only, one a line in the
# order the archive holds them; the Linux package's licenses as further arguments.
sealprint_members() {
  local top=$1 completions
  shift
  completions=$(completion_members) || return 1
  {
    printf '%s\n' bin/sealprint share/doc/sealprint/LICENSE share/doc/sealprint/README.txt \
      share/man/man1/sealprint.1 "$@"
    cut -d ' ' -f 2 <<<"$completions"
  } | sed "s|^|$top/|" | sort
}

status=0
fail() {
  echo "FAIL $*"
  status=1
}

# The macOS package, as far as macOS's own tools reach: no Linux tools, no second clone (the
# Mac's Xcode is the one the release uses, the clones' comparison is made on Debian).
check_macos_package() {
  local dist=$1 version top tarball members expected unpacked program minos digest
  # The oldest macOS the README promises.
  local oldest_macos=14.0
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/native/CMakeCache.txt)
  top=sealprint-$version-macos-arm64
  tarball=$top.tar.gz
  [[ $(cd "$dist" && ls) == "$(printf '%s\n' SHA256SUMS "$top.spdx.json" "$tarball")" ]] ||
    fail "$dist holds: $(cd "$dist" && ls | tr '\n' ' ')"
  (cd "$dist" && shasum -a 256 -s -c SHA256SUMS) || fail "shasum -c SHA256SUMS"
  # Files only, one a line; as the Linux package's list, without the notices of what macOS has.
  members=$(tar -tzf "$dist/$tarball" | grep -v '/$' | sort) || fail "tar cannot list $tarball"
  expected=$(sealprint_members "$top") || fail "the table of shells"
  [[ $members == "$expected" ]] || fail "$tarball holds: $members"
  unpacked=$work/unpacked
  mkdir -p "$unpacked"
  tar -xzf "$dist/$tarball" --strip-components=1 -C "$unpacked"
  cmp -s LICENSE "$unpacked/share/doc/sealprint/LICENSE" || fail "share/doc/sealprint/LICENSE is not LICENSE"
  program=$unpacked/bin/sealprint
  [[ $(lipo -archs "$program") == arm64 ]] || fail "bin/sealprint is for: $(lipo -archs "$program")"
  # Stripped: no debug map (nm's stab entries, type -) and no local symbols.
  [[ -z $(nm -a "$program" | awk '$2 == "-" || $2 ~ /^[a-z]$/') ]] ||
    fail "bin/sealprint keeps symbols: $(nm -a "$program" | awk '$2 == "-" || $2 ~ /^[a-z]$/' | head -n 3)"
  minos=$(vtool -show-build "$program" | awk '$1 == "minos" { print $2; exit }')
  [[ $minos == "$oldest_macos" ]] || fail "bin/sealprint's LC_BUILD_VERSION minos: ${minos:-none}"
  digest=$("$program" examples/abc.txt) || fail "bin/sealprint does not run"
  [[ $digest == ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad ]] ||
    fail "bin/sealprint examples/abc.txt: $digest"
  mandoc -Tlint -Wwarning "$unpacked/share/man/man1/sealprint.1" || fail "mandoc -Tlint sealprint.1"
  [[ $(head -n 1 "$unpacked/share/man/man1/sealprint.1") == *" \"sealprint $version\" "* ]] ||
    fail "manual page footer: $(head -n 1 "$unpacked/share/man/man1/sealprint.1")"
  ((status == 0)) && echo "ok   $tarball: members, stripped arm64, minos $minos, digest, man page"
  exit $status
}
if [[ ${1:-} == --macos ]]; then
  (($# == 2)) || { echo "usage: scripts/package_check.sh [OWNER/NAME | --macos DIST]" >&2; exit 2; }
  check_macos_package "$2"
fi

# What archive.py packs and sbom.py names, and what they refuse, and how package.sh fills dist/,
# before the packages they write; and the macOS job's check of the version that Homebrew reads,
# against a stand-in brew.
python=python3
[[ -x /usr/bin/python3 ]] && python=/usr/bin/python3
"$python" scripts/archive_test.py || fail "scripts/archive_test.py"
"$python" scripts/sbom_test.py || fail "scripts/sbom_test.py"
"$python" scripts/package_test.py || fail "scripts/package_test.py"
"$python" scripts/formula_check_test.py || fail "scripts/formula_check_test.py"

first=$work/a
second=$work/a-folder-with-a-longer-name/b
for clone in "$first" "$second"; do
  git clone -q . "$clone"
  if ! (cd "$clone" && scripts/package.sh --repository "$repository" >package.log 2>&1); then
    cat "$clone/package.log"
    echo "FAIL scripts/package.sh in $clone"
    exit 1
  fi
  # Apart by more than the zip format's two-second resolution.
  sleep 2
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$first/build/package/native/CMakeCache.txt")
zip=wareroll-$version-windows-x86_64.zip
top=sealprint-$version-linux-x86_64
tarball=$top.tar.gz
dist=$first/dist

# The SPDX documents too: they must be as reproducible as the packages.
made=$(cd "$dist" && ls)
[[ $made == "$(printf '%s\n' SHA256SUMS "$top.spdx.json" "$tarball" \
  "wareroll-$version-windows-x86_64.spdx.json" "$zip")" ]] || fail "dist/ holds: $made"
for file in $made; do
  cmp -s "$dist/$file" "$second/dist/$file" || fail "$file differs between the two clones"
done
(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"

# Members, files only; each line is one member.
expected_zip="LICENSE.txt
README.txt
licenses/mingw-w64.txt
wareroll.exe"
expected_tarball=$(sealprint_members "$top" share/doc/sealprint/licenses/Apache-2.0.txt \
  share/doc/sealprint/licenses/openssl.txt) || fail "the table of shells"
members=$(unzip -Z1 "$dist/$zip") || fail "unzip cannot list $zip"
[[ $members == "$expected_zip" ]] || fail "$zip holds: $members"
members=$(tar -tzf "$dist/$tarball" | grep -v '/$') || fail "tar cannot list $tarball"
[[ $members == "$expected_tarball" ]] || fail "$tarball holds: $members"

unpacked=$work/unpacked
mkdir -p "$unpacked/zip" "$unpacked/tar"
unzip -q "$dist/$zip" -d "$unpacked/zip"
# As the README unpacks it under a prefix.
tar -xzf "$dist/$tarball" --strip-components=1 -C "$unpacked/tar"
exe=$unpacked/zip/wareroll.exe
program=$unpacked/tar/bin/sealprint

# No section of debugging information, and no symbol table.
sections=$(x86_64-w64-mingw32-objdump -h "$exe" | awk '$1 ~ /^[0-9]+$/ { printf "%s ", $2 }')
[[ $sections != *debug* ]] || fail "wareroll.exe keeps sections: $sections"
sections=$(readelf -S --wide "$program" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p' | tr '\n' ' ')
[[ $sections != *debug* && $sections != *.symtab* ]] || fail "bin/sealprint keeps sections: $sections"
[[ $(x86_64-w64-mingw32-nm "$exe" 2>&1) == *"no symbols"* ]] || fail "wareroll.exe keeps symbols"

# Every time is the last commit's: the PE header's and the archive members'.
epoch=$(git -C "$first" log -1 --format=%ct)
stamp=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
[[ $stamp == "$(date -u -d "@$epoch" '+%a %b %e %H:%M:%S %Y')" ]] || fail "PE time stamp: $stamp"
times=$(TZ=UTC tar --full-time -tvzf "$dist/$tarball" | awk '{ print $4 " " $5 }' | sort -u)
[[ $times == "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ]] || fail "$tarball member times: $times"

# The version where Windows shows it, and in the manual page's footer.
resource=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
IFS=. read -r major minor patch <<<"$version"
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
            "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
            "VALUE \"OriginalFilename\", \"wareroll.exe\"" "VALUE \"FileDescription\", \""; do
  [[ $resource == *"$line"* ]] || fail "wareroll.exe's version resource lacks: $line"
done
footer=$(head -n 1 "$unpacked/tar/share/man/man1/sealprint.1")
[[ $footer == *" \"sealprint $version\" "* ]] || fail "manual page footer: $footer"

# The packaged program runs with the system's C library.
digest=$("$program" examples/abc.txt) || fail "bin/sealprint does not run"
[[ $digest == ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad ]] ||
  fail "bin/sealprint examples/abc.txt: $digest"

for licence in "$unpacked/zip/LICENSE.txt" "$unpacked/tar/share/doc/sealprint/LICENSE"; do
  cmp -s LICENSE "$licence" || fail "${licence#"$unpacked/"} is not the repository's LICENSE"
done

# dist/ keeps what a run does not make: another file, the other tool's package and its lines of
# SHA256SUMS; and all of it when a build fails.
before=$work/dist-before
cp -R "$dist" "$before"
echo kept >"$dist/other.txt"
mkdir -p "$work/broken"
printf '#!/bin/sh\nexit 1\n' >"$work/broken/cmake"
chmod +x "$work/broken/cmake"
if (cd "$first" && PATH="$work/broken:$PATH" scripts/package.sh --repository "$repository" \
      sealprint >package-failed.log 2>&1); then
  fail "scripts/package.sh succeeded with a failing cmake"
fi
rm "$dist/other.txt"
diff -r "$before" "$dist" >/dev/null || fail "a failed scripts/package.sh changed dist/"
# A run killed while it writes into dist/ (a cat whose output is a file there writes half and
# kills its caller) leaves the SHA256SUMS before it whole, and the next run gives every line back.
# The shell that waits for the killed one reports it ("Killed") on its standard error: the log's.
mkdir -p "$work/killing"
cat >"$work/killing/cat" <<'STUB'
#!/bin/bash
[[ $(readlink "/proc/$$/fd/1") == "$KILL_WRITING_INTO"/* ]] || exec /bin/cat "$@"
text=$(/bin/cat "$@")
printf '%s' "${text:0:${#text}/2}"
kill -KILL "$PPID"
STUB
chmod +x "$work/killing/cat"
killed=0
{ (cd "$first" && PATH="$work/killing:$PATH" KILL_WRITING_INTO=$dist \
    scripts/package.sh --repository "$repository" sealprint); } >"$first/package-killed.log" 2>&1 ||
  killed=$?
if ((killed != 128 + 9)); then
  cat "$first/package-killed.log"
  fail "scripts/package.sh ended with status $killed, not by the stub's kill"
fi
cmp -s "$before/SHA256SUMS" "$dist/SHA256SUMS" ||
  fail "a killed scripts/package.sh cut SHA256SUMS short"
echo kept >"$dist/other.txt"
(cd "$first" && scripts/package.sh --repository "$repository" sealprint >package-again.log 2>&1) ||
  fail "scripts/package.sh sealprint, the second time"
[[ $(cat "$dist/other.txt") == kept ]] || fail "scripts/package.sh sealprint removed another file"
rm "$dist/other.txt"
diff -r "$before" "$dist" >/dev/null || fail "scripts/package.sh sealprint, again, changed dist/"

# The SPDX documents and the manifests rendered from these packages, with the schemas' drafts as
# Debian's python3-jsonschema reads them (scripts/requirements.sh installs it for that Python).
"$python" scripts/manifests_test.py --dist "$dist" --repository "$repository" ||
  fail "scripts/manifests_test.py"

((status == 0)) && echo "ok   two clones package the same bytes: ${made//$'\n'/ }"
exit $status
