#!/usr/bin/env bash
# Times wareroll.exe under Wine against a pass-through launcher that starts the
# same fake listing programs in turn, holds their whole output and writes it in
# one piece, and reads wareroll's peak memory. Runs alternate, medians are quoted;
# the wall ratio is the median of the round-by-round ratios, so that a slow
# stretch of the shared machine weighs on both sides of one ratio alike.
#
# Cases (the fake listing programs installed in each):
#   winget-short  winget: 1,000,000 lines, names and ids of at most 15 bytes
#   winget-long   winget: 1,000,000 lines, names and ids of 19 to 22 bytes
#   choco-bars    choco: one line of 100 MB, nearly all '|'
#   winget-blanks winget: one line of 100 MB, words between runs of 1 to 8 blanks
#   every-program every listing program of examples/sample-machine, about 300 lines each, as a
#                 real machine prints them
#
# usage: bench/wareroll.sh [RUNS [CASE...]]
#   BUILD=folder: another windows build; WAREROLL=file: another wareroll.exe, e.g. an older one
# Targets: wall ratio <= 1.5 and peak <= 3.5x the listing on the large cases;
# every-program: within 40 ms of the launcher running the same programs in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
shift || true
cases=("$@")
((${#cases[@]})) || cases=(winget-short winget-long choco-bars winget-blanks every-program)
build=${BUILD:-build/windows}
source scripts/wine.sh
source scripts/sample_machine.sh
# The listing programs, as often as wareroll starts each; the launcher starts the same.
mapfile -t listing_starts < <(listing_program_starts examples/sample-machine)

if [[ ! -f $build/build.ninja ]]; then
  cmake --preset windows >/dev/null
fi
cmake --build "$build" --target wareroll fake_lister bench_passthrough >/dev/null
find_wine "$build"
programs=$(realpath "$build/wareroll")
wareroll=$(realpath "${WAREROLL:-$programs/wareroll.exe}")

# A prefix of its own whose search path holds only the benchmark's folder, so
# that Wine's stub powershell and the other listing programs stay missing.
work=$(realpath -m "$build/bench")
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$work/bin" "$work/current" "$work/fixtures"
windows_bin="Z:${work//\//\\}\\bin"
if [[ ! -d $WINEPREFIX ]]; then
  "${wine[@]}" wineboot --init >/dev/null 2>&1 || true
  "${wine[@]}" reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
    /v PATH /t REG_EXPAND_SZ /d "$windows_bin" /f >/dev/null 2>&1
fi
# One server for all runs, started outside the timings; this prefix is the benchmark's own.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p

# Fixtures, made once: CR LF line ends as the real programs print them.
python3 - "$work/fixtures" "${listing_starts[@]}" <<'EOF'
import os, sys
folder = sys.argv[1]
vendors = ["Microsoft", "Mozilla", "Google", "JetBrains", "Python", "Docker", "Oracle"]

def write(name, make):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        with open(path + ".tmp", "wb") as out:
            out.write(make())
        os.rename(path + ".tmp", path)

def crlf(lines):
    return ("\r\n".join(lines) + "\r\n").encode()

def winget_short():
    lines = ["Name         Id                 Version  Source", "-" * 48]
    for i in range(1_000_000 - 2):
        name = f"App{i:06d}"
        vendor = vendors[i % len(vendors)]
        version = f"{i % 40}.{i % 13}.{i % 100}"
        lines.append(f"{name:<12} {vendor + '.' + name:<18.18} {version:<8} winget")
    return crlf(lines)

def winget_long():
    lines = []
    for i in range(1_000_000):
        name = f"Application{i:08d}" + "xyz"[: i % 4]        # 19 to 22 bytes
        vendor = vendors[i % len(vendors)][:6]
        ident = f"{vendor}.App{i:08d}" + "abcdefgh"[: (i % 4) + 8 - len(vendor)]
        lines.append(f"{name} {ident} {i % 40}.{i % 13}.{i % 100} winget")
    return crlf(lines)

def choco_bars():
    return b"tool|1.0" + b"|" * (100_000_000 - 10) + b"\r\n"

def winget_blanks():
    pieces = [b"Tool Tool.Id 1.0 winget"]
    size = len(pieces[0])
    k = 0
    while size < 100_000_000 - 2:
        piece = b" " * (k % 8 + 1) + b"x"
        pieces.append(piece)
        size += len(piece)
        k += 1
    return b"".join(pieces) + b"\r\n"

def every_program(name):
    n = 298
    if name == "winget":
        rows = ["Name                     Id                        Version    Source", "-" * 70]
        rows += [f"{'Program ' + str(i):<24} {vendors[i % 7] + '.Program' + str(i):<25} {i % 9}.{i % 17}.{i}     winget" for i in range(n)]
    elif name == "choco":
        rows = ["Chocolatey v2.2.2"] + [f"package-{i}|{i % 9}.{i % 17}.{i}" for i in range(n)] + [f"{n} packages installed."]
    elif name == "scoop":
        rows = ["Installed apps:", "", "Name     Version  Source Updated             Info", "----     -------  ------ -------             ----"]
        rows += [f"app{i:<5} {i % 9}.{i}.0    main   2024-01-{i % 28 + 1:02d} 10:00:00" for i in range(n)]
    elif name == "powershell":
        rows = ["", "Name                                  Version      InstallDate", "----                                  -------      -----------"]
        rows += [f"{'Product ' + str(i):<37} {i % 9}.{i}.0      202401{i % 28 + 1:02d}" for i in range(n)]
    else:
        rows = [f"Package.{vendors[i % 7]}.{i} {i % 9}.{i % 17}.{i}" for i in range(n)]
    return crlf(rows)

write("winget-short.out", winget_short)
write("winget-long.out", winget_long)
write("choco-bars.out", choco_bars)
write("winget-blanks.out", winget_blanks)
# A program without a table of its own here prints nuget's plain "name version" lines.
for program in sorted(set(sys.argv[2:])):
    write(f"every-program-{program}.out", lambda program=program: every_program(program))
EOF

# Installs the fakes a case needs; prints the Windows paths of the programs that
# wareroll starts, each as often, for the launcher (the order costs nothing).
install_case() {
  rm -f "$work/bin"/*
  local programs_started=() name
  case $1 in
  every-program)
       for name in $(printf '%s\n' "${listing_starts[@]}" | uniq); do
         cp "$programs/fake_lister.exe" "$work/bin/$name.exe"
         ln "$work/fixtures/every-program-$name.out" "$work/bin/$name.out"
       done
       programs_started=("${listing_starts[@]}") ;;
  choco-*) name=choco ;;&
  winget-*) name=winget ;;&
  *-*) cp "$programs/fake_lister.exe" "$work/bin/$name.exe"
       ln "$work/fixtures/$1.out" "$work/bin/$name.out"
       programs_started=("$name") ;;
  esac
  for name in "${programs_started[@]}"; do
    printf '%s\n' "$windows_bin\\$name.exe"
  done
}

# One run: wall seconds and peak resident kilobytes of the Wine process that is
# the Windows program (Wine's loader execs into it; its children are not waited for).
measure() {
  local result=$work/time.txt start end
  start=$EPOCHREALTIME
  (cd "$work/current" && /usr/bin/time -f '%M' -o "$result" "$@" >/dev/null 2>"$work/stderr.txt")
  end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}') $(cat "$result")"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
maximum() { printf '%s\n' "$@" | sort -g | tail -n 1; }

for case_name in "${cases[@]}"; do
  mapfile -t launched < <(install_case "$case_name")
  listing_bytes=0
  for out in "$work/bin"/*.out; do
    listing_bytes=$((listing_bytes + $(stat -c %s "$out")))
  done
  case_runs=$runs
  [[ $case_name == every-program ]] && case_runs=$((runs * 3))

  # Check once that the run does the real work before timing it.
  (cd "$work/current" && "${wine[@]}" "$wareroll" >"$work/report.json" 2>"$work/stderr.txt")
  records=$(grep -c '^  {' "$work/report.json" || true)
  report_bytes=$(stat -c %s "$work/report.json")
  log_lines=$(wc -l <"$work/stderr.txt")
  rm -f "$work/report.json"
  measure "${wine[@]}" "$programs/bench_passthrough.exe" "${launched[@]}" >/dev/null

  wareroll_times=() passthrough_times=() wareroll_peaks=() passthrough_peaks=() differences=() ratios=()
  for ((run = 0; run < case_runs; ++run)); do
    read -r seconds peak < <(measure "${wine[@]}" "$wareroll")
    wareroll_times+=("$seconds") wareroll_peaks+=("$peak")
    read -r other other_peak < <(measure "${wine[@]}" "$programs/bench_passthrough.exe" "${launched[@]}")
    passthrough_times+=("$other") passthrough_peaks+=("$other_peak")
    differences+=("$(awk -v a="$seconds" -v b="$other" 'BEGIN {print (a - b) * 1000}')")
    ratios+=("$(awk -v a="$seconds" -v b="$other" 'BEGIN {print a / b}')")
  done
  rm -f "$work/bin"/*.args

  wareroll_median=$(median "${wareroll_times[@]}")
  passthrough_median=$(median "${passthrough_times[@]}")
  wareroll_peak=$(maximum "${wareroll_peaks[@]}")
  passthrough_peak=$(maximum "${passthrough_peaks[@]}")
  difference_median=$(median "${differences[@]}")
  ratio_median=$(median "${ratios[@]}")

  echo "== $case_name: listing $listing_bytes bytes; report $records records, $report_bytes bytes; $log_lines log lines"
  echo "wareroll.exe:    ${wareroll_times[*]} s (median $wareroll_median s), peak ${wareroll_peak} KiB"
  echo "pass-through:    ${passthrough_times[*]} s (median $passthrough_median s), peak ${passthrough_peak} KiB"
  if [[ $case_name == every-program ]]; then
    awk -v d="$difference_median" 'BEGIN {
      printf "over the launcher: median %.0f ms per run (target <= 40): %s\n", d, d <= 40 ? "met" : "MISSED"
    }'
  else
    awk -v ratio="$ratio_median" -v m="$wareroll_peak" -v s="$listing_bytes" 'BEGIN {
      memory = m * 1024 / s
      printf "wall ratio %.2f, median of the rounds (target <= 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED"
      printf "peak memory %.2fx the listing (target <= 3.5): %s\n", memory, memory <= 3.5 ? "met" : "MISSED"
    }'
  fi
done
"$wineserver" -k 2>/dev/null || true
