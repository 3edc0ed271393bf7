#!/usr/bin/env python3
"""On an interactive console, non-ASCII text of the report and the log lines
must reach the terminal as those characters. Under Wine a pseudo-terminal gives
the program a real console.

usage: console_test.py WAREROLL_EXE FAKE_LISTER_EXE EMULATOR...
(EMULATOR: the command that ctest starts Windows programs with)
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

wareroll, fake_lister, *wine = sys.argv[1:]

# Name: é, 日本 and U+2028, which the report writes as the six characters \u2028.
# A long name, so that the console writes are cut in pieces inside it.
LONG_NAME = "日" * 9000
WINGET_OUTPUT = f"Name Id Version Source\r\nCafé日本\u2028x 1.0 2024 winget\r\n{LONG_NAME} 2 a b\r\n".encode()
EXPECTED_REPORT = """[
  {
    "source": "winget",
    "name": "Name",
    "version": "Id",
    "install_date": ""
  },
  {
    "source": "winget",
    "name": "Café日本\\u2028x",
    "version": "1.0",
    "install_date": ""
  },
  {
    "source": "winget",
    "name": "LONG_NAME",
    "version": "2",
    "install_date": ""
  }
]
""".replace("LONG_NAME", LONG_NAME)
# The sources whose programs are not installed here log one line each before the report.
LOG_MESSAGE = re.compile(r'Error enumerating [^:]+: exec: "[^"]+": executable file not found in %PATH%')
# Cursor, mode and title sequences of Wine's console host.
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()=>].?")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def stamp_shape(line):
    stamp = line[:20]
    shape = "".join("d" if c.isdigit() else c for c in stamp)
    return shape == "dddd/dd/dd dd:dd:dd "


with tempfile.TemporaryDirectory() as root:
    bin_folder, work_folder = os.path.join(root, "bin"), os.path.join(root, "work")
    os.mkdir(bin_folder)
    os.mkdir(work_folder)
    # powershell too, so that Wine's own stub on the default search path stays out.
    for name, output in ("winget", WINGET_OUTPUT), ("powershell", b""):
        shutil.copy(fake_lister, os.path.join(bin_folder, name + ".exe"))
        with open(os.path.join(bin_folder, name + ".out"), "wb") as fixture:
            fixture.write(output)
    environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEPATH=windows_path(bin_folder))
    # A wide terminal, so that the console host wraps no log line.
    command = "stty cols 30000 rows 50; " + shlex.join([*wine, wareroll])
    run = subprocess.run(
        ["script", "-qc", command, "/dev/null"],
        cwd=work_folder,
        env=environment,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        timeout=120,
    )

screen = CONTROL_SEQUENCE.sub(b"", run.stdout).replace(b"\r", b"").decode("utf-8")
lines = screen.split("\n")
report_start = lines.index("[") if "[" in lines else len(lines)
log, report = lines[:report_start], "\n".join(lines[report_start:])
failures = []
if run.returncode != 0:
    failures.append(f"exit status {run.returncode}")
if not log:
    failures.append("no log line reached the terminal")
for line in log:
    if not stamp_shape(line) or not LOG_MESSAGE.fullmatch(line[20:]):
        failures.append(f"log line {line!r}, expected a time stamp and a program not found")
if report != EXPECTED_REPORT:
    failures.append(f"report on the terminal:\n{report}")
if failures:
    print("terminal bytes:", run.stdout, file=sys.stderr)
    print("\n".join(failures), file=sys.stderr)
    sys.exit(1)
print("console output passed")
