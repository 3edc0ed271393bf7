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

run_on_sample_machine "$programs" build/windows/sample
echo
echo "== sealprint examples/abc.txt (a file holding the three bytes abc)"
build/native/sealprint/sealprint examples/abc.txt
