#!/usr/bin/env python3
"""Holds the README's wareroll examples to what wareroll prints on the demo's sample machine,
run as scripts/demo.sh runs it (run_on_sample_machine, scripts/sample_machine.sh).

- The report that the README quotes from `scripts/demo.sh`, from its "== wareroll" heading to the
  empty line after the report, is what the run prints, time stamps aside, and but for the line of
  the first run that makes the machine's Wine prefix.
- Each console example that runs `C:\\> wareroll > FILE` shows below it the log lines of the run,
  time stamps aside; `C:\\> type FILE` after it shows the report, or its first lines when the
  example ends with "…". An example whose log line says that a listing program's executable file
  is not found runs on the sample machine without that program.

usage: readme_sample_machine_test.py BUILD_DIR PROGRAMS_DIR README.md
  BUILD_DIR     the windows preset's build folder, whose Wine runs the machine (kept there)
  PROGRAMS_DIR  the folder of wareroll.exe and fake_lister.exe
"""

import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LISTINGS = os.path.join("examples", "sample-machine")
# "2026/03/07 09:05:03 Error enumerating ...": wareroll's log line and its local time.
LOG_LINE = re.compile(r"^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ")
NOT_FOUND = re.compile(r'exec: "([^"]+)": executable file not found')
FIRST_RUN = "-- making the sample machine's Wine prefix"
PROMPT = "C:\\> "
ELLIPSIS = "…"

RUN = r"""set -euo pipefail
source scripts/wine.sh
find_wine "$1"
source scripts/sample_machine.sh
log=$4.log
quietly() { "$@" >>"$log" 2>&1 || { cat "$log" >&2; return 1; }; }
run_on_sample_machine "$2" "$4" "$3"
"""


def timeless(lines):
    return [LOG_LINE.sub("YYYY/MM/DD HH:MM:SS ", line) for line in lines]


def console_blocks(lines):
    blocks, block = [], None
    for line in lines:
        if line.startswith("```"):
            if block is not None:
                blocks.append(block)
            block = [] if line == "```console" else None
        elif block is not None:
            block.append(line)
    return blocks


def commands(block):
    """(command, the lines shown below it) of each line of a block that begins with the prompt."""
    result = []
    for line in block:
        if line.startswith(PROMPT):
            result.append((line[len(PROMPT):], []))
        elif result:
            result[-1][1].append(line)
    return result


class Machine:
    """The sample machine's runs, one for each set of listing programs left out."""

    def __init__(self, build, programs, scratch):
        self.build, self.programs, self.scratch = build, programs, scratch
        self.folder = os.path.join(build, "readme_sample_machine")
        self.runs = {}

    def run(self, left_out=frozenset()):
        """The lines that run_on_sample_machine prints, without the first run's line."""
        if left_out not in self.runs:
            listings = LISTINGS
            if left_out:
                listings = os.path.join(self.scratch, "-".join(sorted(left_out)))
                os.makedirs(listings)
                for name in os.listdir(os.path.join(SOURCE, LISTINGS)):
                    if name.split(".")[0] not in left_out:
                        shutil.copy(os.path.join(SOURCE, LISTINGS, name), listings)
            result = subprocess.run(["bash", "-c", RUN, "bash", self.build, self.programs,
                                     listings, self.folder],
                                    cwd=SOURCE, capture_output=True, text=True, timeout=600)
            if result.returncode != 0:
                sys.exit(f"FAIL: the sample machine did not run:\n{result.stdout}{result.stderr}")
            self.runs[left_out] = [line for line in result.stdout.split("\n")[:-1]
                                   if not line.startswith(FIRST_RUN)]
        return self.runs[left_out]

    def parts(self, left_out=frozenset()):
        """The run's log lines and its report."""
        lines = [line for line in self.run(left_out) if not line.startswith("== ")]
        return ([line for line in lines if LOG_LINE.match(line)],
                [line for line in lines if not LOG_LINE.match(line)])


def differs(what, shown, printed):
    diff = difflib.unified_diff(shown, printed, "README.md", "wareroll", lineterm="", n=2)
    return [f"README.md: {what} is not what wareroll prints on the sample machine:\n" +
            "\n".join(diff)]


def check_demo(blocks, machine):
    block = next((block for block in blocks if block and block[0] == "$ scripts/demo.sh"), None)
    start = next((index for index, line in enumerate(block or [])
                  if line.startswith("== wareroll")), None)
    if start is None:
        return ["README.md: no console block of `$ scripts/demo.sh` with its \"== wareroll\" part"]
    end = block.index("", start) if "" in block[start:] else len(block)
    shown, printed = timeless(block[start:end]), timeless(machine.run())
    return differs("the demo's sample report", shown, printed) if shown != printed else []


def check_examples(blocks, machine):
    failures, examples = [], 0
    for block in blocks:
        steps = commands(block)
        if not any(command.startswith("wareroll") for command, _ in steps):
            continue
        examples += 1
        left_out = frozenset(NOT_FOUND.findall("\n".join(block)))
        log_lines, report = machine.parts(left_out)
        for command, shown in steps:
            words = command.split()
            if words[:1] == ["wareroll"] and words[1:2] == [">"]:
                printed = log_lines
            elif words[:1] == ["type"]:
                printed = report[:len(shown) - 1] if shown[-1:] == [ELLIPSIS] else report
                shown = shown[:-1] if shown[-1:] == [ELLIPSIS] else shown
            else:
                failures.append(f"README.md: this test cannot run '{PROMPT}{command}'")
                continue
            if timeless(shown) != timeless(printed):
                failures += differs(f"'{PROMPT}{command}'", timeless(shown), timeless(printed))
    if not examples:
        failures.append(f"README.md: no console example runs '{PROMPT}wareroll'")
    return failures


def main():
    if len(sys.argv) != 4:
        sys.exit("usage:" + __doc__.split("usage:", 1)[1])
    build, programs, readme = (os.path.abspath(path) for path in sys.argv[1:])
    blocks = console_blocks(open(readme, encoding="utf-8").read().split("\n"))
    with tempfile.TemporaryDirectory() as scratch:
        machine = Machine(build, programs, scratch)
        failures = check_demo(blocks, machine) + check_examples(blocks, machine)
    for failure in failures:
        print(f"FAIL {failure}")
    if failures:
        sys.exit(1)
    print(f"ok   the README's sample report and its wareroll examples, {len(machine.runs)} runs of "
          "the sample machine")


if __name__ == "__main__":
    main()
