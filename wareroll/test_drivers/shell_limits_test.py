#!/usr/bin/env python3
"""wareroll started from a Unix shell under Wine, in what a shell can do to it: standard output
to /dev/full or closed, and an address space cut short (ulimit -v). Nothing may be lost
silently and nothing may crash: a report that cannot be written costs a log line and status 1;
a source whose output or records cannot be held costs its own log line, and the report of the
rest is written with status 0.

usage: shell_limits_test.py WAREROLL_EXE FAKE_LISTER_EXE TEST_CHILD_EXE EMULATOR...
(EMULATOR: the command that ctest starts Windows programs with)
"""
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

wareroll, fake_lister, test_child, *wine = sys.argv[1:]

# A machine with every listing program: their outputs, and the records they give.
EVERY_PROGRAM = {
    "winget": b"Name Id Version Source\r\nGit Git.Git 2.43.0 winget\r\n",
    "choco": b"git|2.43.0\r\n",
    "scoop": b"7zip 23.01 main\r\n",
    "powershell.1": b"Product 1.2.3 2024-02-29\r\n",
    "powershell.2": b"Store Store_1 2024-01-15\r\n",
    "nuget": b"Newtonsoft.Json 13.0.3\r\n",
}
RECORDS = [
    ("winget", "Name"),
    ("winget", "Git"),
    ("chocolatey", "git"),
    ("scoop", "7zip"),
    ("common windows installation", "Product"),
    ("nuget", "Newtonsoft.Json"),
    ("microsoft store", "Store"),
]
# Wine starts in about 1.6 GB of address space; in 2 GB, 1 GiB is the largest block left.
SHORT = 2_000_000
# 1.3 GB of one line: more than the short address space holds.
HUGE_LISTING = "stdout 1300000000"
# 15 million records of about 90 bytes each: a report of 1.4 GB, from 75 MB of listing.
MANY_RECORDS = 'lines 15000000 "a b"'

CLOSED = "closed"
FULL = "/dev/full"
CASES = [
    # name, address-space limit in KiB (ulimit -v), standard output, programs run through the
    # test child instead (name: its arguments), status, log messages (patterns), records
    ("the report in ulimit -v 4000000", 4_000_000, None, {}, 0, [], RECORDS),
    ("the report in ulimit -v 10000000", 10_000_000, None, {}, 0, [], RECORDS),
    ("a listing beyond the address space", SHORT, None, {"winget": HUGE_LISTING}, 0,
     [r"Error enumerating Winget packages: read .*\\winget\.cmd: not enough memory to hold its output"],
     [r for r in RECORDS if r[0] != "winget"]),
    # Those of its records that were held go too: a source gives all of its records or none.
    ("records beyond the address space", SHORT, None, {"nuget": MANY_RECORDS}, 0,
     [r"Error enumerating NuGet packages: not enough memory to hold its records in the report"],
     [r for r in RECORDS if r[0] != "nuget"]),
    ("standard output on a full device", None, FULL, {}, 1,
     [r"Error writing software list: .+"], None),
    ("standard output closed", None, CLOSED, {}, 1, [r"Error writing software list: .+"], None),
]

STAMP = re.compile(r"\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def install(bin_folder, through_child):
    for key, output in EVERY_PROGRAM.items():
        name = key.split(".")[0]
        if name in through_child:
            continue
        shutil.copy(fake_lister, os.path.join(bin_folder, name + ".exe"))
        with open(os.path.join(bin_folder, key + ".out"), "wb") as fixture:
            fixture.write(output)
    for name, arguments in through_child.items():
        shutil.copy(test_child, os.path.join(bin_folder, "child.exe"))
        with open(os.path.join(bin_folder, name + ".cmd"), "wb") as shim:
            shim.write(f'@"%~dp0child.exe" {arguments}\r\n'.encode())


def run(limit, standard_output, through_child):
    with tempfile.TemporaryDirectory() as root:
        bin_folder, work_folder = os.path.join(root, "bin"), os.path.join(root, "work")
        os.mkdir(bin_folder)
        os.mkdir(work_folder)
        install(bin_folder, through_child)

        def restrict():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_AS, (limit * 1024, limit * 1024))
            if standard_output == CLOSED:
                os.close(1)

        output = subprocess.PIPE
        if standard_output == FULL:
            output = open(FULL, "wb")
        environment = dict(os.environ, WINEPATH=windows_path(bin_folder))
        try:
            return subprocess.run([*wine, wareroll], cwd=work_folder, env=environment,
                                  stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.PIPE,
                                  preexec_fn=restrict, timeout=300)
        finally:
            if output is not subprocess.PIPE:
                output.close()


def check(name, limit, standard_output, through_child, status, messages, records):
    done = run(limit, standard_output, through_child)
    failures = []
    if done.returncode != status:
        failures.append(f"exit status {done.returncode}, expected {status}")
    lines = done.stderr.decode("utf-8", "replace").split("\n")
    if lines[-1] != "":
        failures.append("standard error does not end with a line feed")
    lines = lines[:-1]
    if len(lines) != len(messages) or not all(
        STAMP.match(line) and re.fullmatch(message, line[20:])
        for line, message in zip(lines, messages)
    ):
        failures.append(f"log lines {lines}, expected {messages}")
    if records is not None:
        try:
            report = json.loads(done.stdout)
            got = [(record["source"], record["name"]) for record in report or []]
            if got != records:
                failures.append(f"records {got}, expected {records}")
        except ValueError as error:
            failures.append(f"report not JSON ({error}): {done.stdout[:200]!r}")
    print(f"{'FAIL' if failures else 'ok'}: {name}")
    for failure in failures:
        print(f"  {failure}")
    return not failures


results = [check(*case) for case in CASES]
print(f"{results.count(True)} passed, {results.count(False)} failed")
sys.exit(0 if all(results) else 1)
