#!/usr/bin/env bash
# Installs what is missing, builds both tools and shows them at work: wareroll
# on a sample Windows machine under Wine, whose listing programs are stand-ins
# printing the listings in examples/sample-machine, then sealprint on a file.
# usage: scripts/demo.sh [--wine-machine]
#   --wine-machine  run wareroll on Wine's own machine instead, and nothing else
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1-} in
  "") wine_machine= ;;
  --wine-machine) wine_machine=1 ;;
  *) echo "usage: scripts/demo.sh [--wine-machine]" >&2; exit 2 ;;
esac
source scripts/requirements.sh
install_demo_requirements
source scripts/wine.sh
source scripts/sample_machine.sh

log=build/demo.log
mkdir -p build
quietly() {
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "failed: $* (whole log: $log)" >&2; exit 1; }
}
: >"$log"
echo "-- building wareroll.exe and its stand-in listing program (build/windows; log: $log)"
quietly cmake --preset windows
quietly cmake --build --preset windows --target wareroll fake_lister
find_wine build/windows
programs=$(realpath build/windows/wareroll)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [[ $wine_machine ]]; then
  echo "== wareroll on Wine's own machine (prefix build/windows/wineprefix) =="
  export WINEPREFIX=$PWD/build/windows/wineprefix
  [[ -d $WINEPREFIX ]] || quietly "${wine[@]}" wineboot --init
  exec "${wine[@]}" "$programs/wareroll.exe"
fi

echo "-- building sealprint (build/native)"
quietly cmake --preset native
quietly cmake --build --preset native --target sealprint

# The sample machine is a Wine prefix of its own whose search path holds only
# the stand-ins' folder, so that Wine's own powershell stub stays out of reach.
sample=$(realpath -m build/windows/sample)
export WINEPREFIX=$sample/wineprefix
bin=$sample/bin
windows_bin="Z:${bin//\//\\}"
marker=$sample/search-path
if [[ $(cat "$marker" 2>/dev/null) != "$windows_bin" ]]; then
  mkdir -p "$sample"
  if [[ ! -d $WINEPREFIX ]]; then
    echo "-- making the sample machine's Wine prefix (once, about half a minute)"
    quietly "${wine[@]}" wineboot --init
  fi
  quietly "${wine[@]}" reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
    /v PATH /t REG_EXPAND_SZ /d "$windows_bin" /f
  echo "$windows_bin" >"$marker"
fi
# Fresh each run: a stand-in counts its starts in NAME.args beside it.
rm -rf "$bin" "$sample/work"
mkdir -p "$bin" "$sample/work"
cp examples/sample-machine/* "$bin/"
mapfile -t listing < <(listing_programs examples/sample-machine)
for name in "${listing[@]}"; do
  cp "$programs/fake_lister.exe" "$bin/$name.exe"
done

echo "== wareroll on a SAMPLE Windows machine under Wine, not this one: its listing programs"
echo "== (${listing[*]}) are stand-ins printing examples/sample-machine/*.out"
(cd "$sample/work" && "${wine[@]}" "$programs/wareroll.exe" 2>&1)
echo
echo "== sealprint examples/abc.txt (a file holding the three bytes abc)"
build/native/sealprint/sealprint examples/abc.txt
