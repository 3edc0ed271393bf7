#!/usr/bin/env bash
# Times wareroll.exe under Wine on a machine where only winget is installed and
# prints 1,000,000 lines, against the same fake winget started and copied by a
# pass-through launcher (two Windows processes on each side), and reads
# wareroll's peak memory.
#
# usage: bench/wareroll.sh [RUNS]   (BUILD=folder to use another windows build)
# Targets: median wall ratio <= 1.5; peak memory <= 4x the listing's size.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD:-build/windows}
source scripts/wine.sh

if [[ ! -f $build/build.ninja ]]; then
  cmake --preset windows >/dev/null
fi
cmake --build "$build" --target wareroll fake_lister bench_passthrough >/dev/null
find_wine "$build"
programs=$(realpath "$build/wareroll")

# A prefix of its own whose search path holds only the benchmark's folder, so
# that Wine's stub powershell and the other listing programs stay missing.
work=$(realpath -m "$build/bench")
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$work/bin" "$work/current"
windows_bin="Z:${work//\//\\}\\bin"
if [[ ! -d $WINEPREFIX ]]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wine" reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
    /v PATH /t REG_EXPAND_SZ /d "$windows_bin" /f >/dev/null 2>&1
fi
# One server for all runs, started outside the timings; this prefix is the benchmark's own.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p

cp "$programs/fake_lister.exe" "$work/bin/winget.exe"
listing=$work/bin/winget.out
if [[ ! -f $listing ]]; then
  # Columns as winget prints them: padded name, id, version, source; CR LF ends.
  python3 - "$listing" <<'EOF'
import sys
vendors = ["Microsoft", "Mozilla", "Google", "JetBrains", "Python", "Docker", "Oracle"]
with open(sys.argv[1], "wb") as out:
    lines = ["Name         Id                 Version  Source", "-" * 48]
    for i in range(1_000_000 - 2):
        name = f"App{i:06d}"
        vendor = vendors[i % len(vendors)]
        version = f"{i % 40}.{i % 13}.{i % 100}"
        lines.append(f"{name:<12} {vendor + '.' + name:<18.18} {version:<8} winget")
    out.write(("\r\n".join(lines) + "\r\n").encode())
EOF
fi
listing_bytes=$(stat -c %s "$listing")
listing_lines=$(wc -l <"$listing")

# One run: wall seconds and peak resident kilobytes of the Wine process that is
# the Windows program (Wine's loader execs into it; its children are not waited for).
measure() {
  local result=$work/time.txt
  (cd "$work/current" && /usr/bin/time -f '%e %M' -o "$result" "$@" >/dev/null 2>"$work/stderr.txt")
  cat "$result"
}

# Check once that the run does the real work before timing it.
(cd "$work/current" && "$wine" "$programs/wareroll.exe" >"$work/report.json" 2>"$work/stderr.txt")
records=$(grep -c '"source": "winget"' "$work/report.json" || true)
report_bytes=$(stat -c %s "$work/report.json")
log_lines=$(wc -l <"$work/stderr.txt")
rm -f "$work/report.json"
measure "$wine" "$programs/bench_passthrough.exe" "$windows_bin\\winget.exe" >/dev/null

wareroll_times=() passthrough_times=() wareroll_peaks=() passthrough_peaks=()
for ((run = 0; run < runs; ++run)); do
  read -r seconds peak < <(measure "$wine" "$programs/wareroll.exe")
  wareroll_times+=("$seconds") wareroll_peaks+=("$peak")
  read -r seconds peak < <(measure "$wine" "$programs/bench_passthrough.exe" "$windows_bin\\winget.exe")
  passthrough_times+=("$seconds") passthrough_peaks+=("$peak")
done
"$wineserver" -k 2>/dev/null || true

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
maximum() { printf '%s\n' "$@" | sort -g | tail -n 1; }
wareroll_median=$(median "${wareroll_times[@]}")
passthrough_median=$(median "${passthrough_times[@]}")
wareroll_peak=$(maximum "${wareroll_peaks[@]}")
passthrough_peak=$(maximum "${passthrough_peaks[@]}")

echo "listing: $listing_lines lines, $listing_bytes bytes; report: $records records, $report_bytes bytes; $log_lines log lines"
echo "wareroll.exe:    ${wareroll_times[*]} s (median $wareroll_median s), peak ${wareroll_peak} KiB"
echo "pass-through:    ${passthrough_times[*]} s (median $passthrough_median s), peak ${passthrough_peak} KiB"
awk -v w="$wareroll_median" -v p="$passthrough_median" -v m="$wareroll_peak" -v s="$listing_bytes" 'BEGIN {
  ratio = w / p; memory = m * 1024 / s
  printf "wall ratio %.2f (target <= 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED"
  printf "peak memory %.2fx the listing (target <= 4): %s\n", memory, memory <= 4 ? "met" : "MISSED"
}'
