#!/usr/bin/env bash
# Times sealprint against `openssl dgst -sha256` and sha256sum on files in the page cache: 4 KiB
# (where starting the program costs more than hashing), 1 GiB and 4 GiB; the tools run in turn
# within each round, and each ratio is the median of the round-by-round ratios. For the large
# files it also shows the floor: the time one core needs to hash the bytes alone, at the rate of
# `openssl speed`. Then reads sealprint's peak resident memory and minor page faults on each file
# and on an empty one.
#
# usage: bench/sealprint.sh [SEALPRINT]   (default: the native preset's build)
#        SMALL_RUNS=400 LARGE_RUNS=7 HUGE_RUNS=5 DIR=/tmp   (HUGE_RUNS=0 skips 4 GiB)
#        KEEP_FILES=1 keeps the files (5 GiB in DIR) for the next run, which then reuses them;
#        else they are removed at the end, as they are at an interruption.
# Targets: 4 KiB no slower than sha256sum; 1 GiB and 4 GiB <= 0.78 of openssl dgst;
# peak memory <= 16 MiB at every size.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${DIR:-/tmp}

if (($#)); then
  program=$(realpath "$1")
else
  [[ -f build/native/build.ninja ]] || cmake --preset native >/dev/null
  cmake --build --preset native --target sealprint >/dev/null
  program=$(realpath build/native/sealprint/sealprint)
fi

# name  size in bytes  rounds
cases=(
  "4KiB $((4 * 1024)) ${SMALL_RUNS:-400}"
  "1GiB $((1024 * 1024 * 1024)) ${LARGE_RUNS:-7}"
  "4GiB $((4 * 1024 * 1024 * 1024)) ${HUGE_RUNS:-5}"
)
arguments=() files=()
farewell() {
  if [[ ${KEEP_FILES-} ]]; then
    echo "kept for the next run (KEEP_FILES): ${files[*]}"
  elif ((${#files[@]})); then
    rm -f "${files[@]}"
    echo "removed the benchmark's files in $dir (KEEP_FILES=1 keeps them)"
  fi
}
trap farewell EXIT
for entry in "${cases[@]}"; do
  read -r name size rounds <<<"$entry"
  ((rounds > 0)) || continue
  file=$dir/sealprint-bench-$name.bin
  files+=("$file")
  if [[ ! -f $file || $(stat -c %s "$file") != "$size" ]]; then
    head -c "$size" /dev/urandom >"$file"
  fi
  cat "$file" >/dev/null # into the page cache before any timing
  arguments+=("$name" "$file" "$rounds")
done

# kilobytes (of 1000 bytes) a second, hashing 1 MiB blocks in memory on one core
rate=$(openssl speed -evp sha256 -bytes 1048576 -seconds 2 2>/dev/null | awk '/^sha256/ {print $2}')

python3 - "$program" "${rate%k}" "${arguments[@]}" <<'EOF'
import os, statistics, subprocess, sys, tempfile, time

program, rate, rest = sys.argv[1], float(sys.argv[2]) * 1000, sys.argv[3:]
cases = [(rest[i], rest[i + 1], int(rest[i + 2])) for i in range(0, len(rest), 3)]
# name: (command for a path, the ratio against it that is the target, for which case names)
targets = {"sha256sum": (1.0, {"4KiB"}), "openssl dgst": (0.78, {"1GiB", "4GiB"})}

def commands(path):
    return {
        "sealprint": [program, path],
        "openssl dgst": ["openssl", "dgst", "-sha256", path],
        "sha256sum": ["sha256sum", path],
    }

def run(command):
    """Wall seconds and standard output of one run."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, check=True)
    return time.perf_counter() - start, done.stdout.decode()

def peakAndFaults(command):
    """Peak resident KiB and minor page faults, read by GNU time: a forking parent much smaller
    than this interpreter, whose pages a child would otherwise count until its exec."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M %R", "-o", report.name, *command],
                       stdout=subprocess.DEVNULL, check=True)
        peak, faults = report.read().split()[-2:]
        return int(peak), int(faults)

def digest(tool, text):
    return text.split("= ")[-1].strip() if tool == "openssl dgst" else text.split()[0]

for name, path, rounds in cases:
    tools = commands(path)
    walls = {tool: [] for tool in tools}
    digests = set()
    for tool, command in tools.items():  # a round not counted, to settle the caches
        run(command)
    for _ in range(rounds):
        for tool, command in tools.items():
            wall, text = run(command)
            walls[tool].append(wall)
            digests.add(digest(tool, text))
    if len(digests) != 1:
        sys.exit(f"the tools disagree on {path}: {sorted(digests)}")
    unit, scale = ("ms", 1e3) if name == "4KiB" else ("s", 1)
    print(f"{name}: {path}, in the page cache; {rounds} rounds; digests agree")
    for tool, times in walls.items():
        print(f"  {tool:<13} median {statistics.median(times) * scale:.3f} {unit}"
              f"  (min {min(times) * scale:.3f}, max {max(times) * scale:.3f})")
    for peer in ("openssl dgst", "sha256sum"):
        ratio = statistics.median(a / b for a, b in zip(walls["sealprint"], walls[peer]))
        bound, names = targets[peer]
        verdict = f"  (target <= {bound}: {'met' if ratio <= bound else 'missed'})" if name in names else ""
        print(f"  ratio sealprint / {peer:<13} {ratio:.3f}{verdict}")
    if name != "4KiB":
        floor = os.path.getsize(path) / rate
        print(f"  floor: hashing alone {floor:.3f} s, {floor / statistics.median(walls['openssl dgst']):.3f}"
              f" of openssl dgst; sealprint at {statistics.median(walls['sealprint']) / floor:.3f} of it")

if not os.path.exists("/usr/bin/time"):
    print("peak resident memory and page faults: not measured (needs /usr/bin/time)")
else:
    with tempfile.NamedTemporaryFile() as empty:
        readings = {"empty": peakAndFaults([program, empty.name])}
        readings.update({name: peakAndFaults([program, path]) for name, path, _ in cases})
    shown = ", ".join(f"{kib / 1024:.1f} MiB on {name}" for name, (kib, _) in readings.items())
    verdict = "met" if max(kib for kib, _ in readings.values()) <= 16 * 1024 else "missed"
    print(f"peak resident memory of sealprint: {shown}  (target <= 16 MiB: {verdict})")
    shown = ", ".join(f"{faults} on {name}" for name, (_, faults) in readings.items())
    print(f"minor page faults of sealprint: {shown}")
EOF
