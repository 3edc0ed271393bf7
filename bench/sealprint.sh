#!/usr/bin/env bash
# Times sealprint against `openssl dgst -sha256` (and sha256sum) on a 1 GiB file
# in the page cache, in alternating runs within one invocation, and reads
# sealprint's peak resident memory on that file and on an empty one.
#
# usage: bench/sealprint.sh [SEALPRINT]   (default: the native preset's build)
#        RUNS=7 FILE=/tmp/sealprint-bench-1GiB.bin
# Targets: median wall ratio against openssl <= 0.90; peak memory <= 16 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
file=${FILE:-/tmp/sealprint-bench-1GiB.bin}
size=$((1024 * 1024 * 1024))

if (($#)); then
  program=$(realpath "$1")
else
  [[ -f build/native/build.ninja ]] || cmake --preset native >/dev/null
  cmake --build --preset native --target sealprint >/dev/null
  program=$(realpath build/native/sealprint/sealprint)
fi

if [[ ! -f $file || $(stat -c %s "$file") != "$size" ]]; then
  head -c "$size" /dev/urandom >"$file"
fi
cat "$file" >/dev/null # into the page cache before any timing

python3 - "$program" "$file" "$runs" <<'EOF'
import os, statistics, subprocess, sys, tempfile, time

program, path, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
tools = {
    "sealprint": [program, path],
    "openssl dgst": ["openssl", "dgst", "-sha256", path],
    "sha256sum": ["sha256sum", path],
}

def run(command):
    """Wall seconds and standard output of one run."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, check=True)
    return time.perf_counter() - start, done.stdout.decode()

def peakKiB(command):
    """Peak resident KiB, read by GNU time: a forking parent much smaller than this
    interpreter, whose pages a child would otherwise count until its exec."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command],
                       stdout=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])

def digest(tool, text):
    return text.split("= ")[-1].strip() if tool == "openssl dgst" else text.split()[0]

walls = {tool: [] for tool in tools}
digests = set()
for _ in range(runs):
    for tool, command in tools.items():
        wall, text = run(command)
        walls[tool].append(wall)
        digests.add(digest(tool, text))
if len(digests) != 1:
    sys.exit(f"the tools disagree: {sorted(digests)}")

with tempfile.NamedTemporaryFile() as empty:
    peaks = {"1 GiB": peakKiB([program, path]), "an empty file": peakKiB([program, empty.name])}

median = {tool: statistics.median(times) for tool, times in walls.items()}
print(f"file: {path}, 1 GiB in the page cache; {runs} alternating runs each; digests agree")
for tool, seconds in median.items():
    print(f"  {tool:<13} median {seconds:.3f} s  (min {min(walls[tool]):.3f}, max {max(walls[tool]):.3f})")
ratio = median["sealprint"] / median["openssl dgst"]
print(f"ratio sealprint / openssl dgst: {ratio:.3f}  (target <= 0.90: {'met' if ratio <= 0.90 else 'missed'})")
print(f"ratio sealprint / sha256sum:    {median['sealprint'] / median['sha256sum']:.3f}")
if peaks["1 GiB"] is None:
    print("peak resident memory: not measured (needs /usr/bin/time)")
else:
    shown = ", ".join(f"{kib / 1024:.1f} MiB on {name}" for name, kib in peaks.items())
    verdict = "met" if max(peaks.values()) <= 16 * 1024 else "missed"
    print(f"peak resident memory of sealprint: {shown}  (target <= 16 MiB: {verdict})")
EOF
