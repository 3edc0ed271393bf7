#!/usr/bin/env bash
# Builds wareroll.exe with mingw-w64 and runs it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows --target wareroll >/dev/null
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
[[ -d $WINEPREFIX ]] || "$wine" wineboot --init >/dev/null 2>&1 || true
exec "$wine" build/windows/wareroll/wareroll.exe "$@"
