#!/usr/bin/env bash
# Puts Debian 13's fish 4 into FOLDER on Debian 12, for the completion tests, and prints the
# path of its program. It is Debian 13's package with the C library it was built against (Debian
# 12's is too old for it), unpacked beside it with dpkg -x; the program is pointed at that
# library with patchelf, so that it knows its own path and finds its own functions. apt gets the
# packages with a private package list in FOLDER: the machine's sources stay as they are.
# Made once: a FOLDER that holds a working one is kept.
#
# usage: scripts/fish4.sh FOLDER
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 FOLDER" >&2; exit 2; }
folder=$(realpath -m "$1")
program=$folder/root/usr/bin/fish
if [[ -x $program ]] && "$program" --version >/dev/null 2>&1; then
  echo "$program"
  exit 0
fi
command -v patchelf >/dev/null || { echo "fish 4: patchelf is missing" >&2; exit 1; }
rm -rf "$folder"
mkdir -p "$folder/parts" "$folder/lists/partial" "$folder/cache/archives/partial"
# This machine's Debian source, for Debian 13 and its main part alone.
awk 'BEGIN { RS = ""; ORS = "\n\n" } /Suites:/ && !/security/' \
  /etc/apt/sources.list.d/debian.sources |
  sed -E 's/^Suites:.*/Suites: trixie/' >"$folder/parts/trixie.sources"
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$folder/parts"
  -o "Dir::State::Lists=$folder/lists" -o "Dir::Cache=$folder/cache"
  -o "Dir::State::status=/dev/null" -o "APT::Sandbox::User=root" -qq)
apt-get "${apt_options[@]}" update >&2
(cd "$folder" && apt-get "${apt_options[@]}" download fish fish-common libc6 libgcc-s1 \
  libpcre2-8-0 libpcre2-32-0 >&2)
for package in "$folder"/*.deb; do
  dpkg -x "$package" "$folder/root"
done
libraries=$folder/root/usr/lib/x86_64-linux-gnu
patchelf --set-interpreter "$libraries/ld-linux-x86-64.so.2" --set-rpath "$libraries" "$program"
# fish takes its folders from beside its program only where both share/fish and etc/fish are.
ln -s ../../etc/fish "$folder/root/usr/etc/fish" 2>/dev/null ||
  { mkdir -p "$folder/root/usr/etc" && ln -s ../../etc/fish "$folder/root/usr/etc/fish"; }
"$program" --version >&2
echo "$program"
