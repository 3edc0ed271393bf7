#!/usr/bin/env python3
"""Runs the README's checksum commands, as printed, where a user runs them: in a folder shaped
like a release's download, SHA256SUMS listing every asset, holding only the package they chose.

The commands are the lines of the code blocks of the README's "Check what you downloaded". Each
sh line runs in every shell a user may type it into that is here (bash, zsh, and bash 3.2,
macOS's /bin/bash, from SEALPRINT_TEST_BASH); the PowerShell line runs in pwsh where there is
one. A command passes for an intact package and fails for a damaged or missing one.

usage: readme_checksums_test.py README.md
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

PACKAGES = ["wareroll-VERSION-windows-x86_64.zip", "sealprint-VERSION-macos-arm64.tar.gz"]
DOCUMENTS = ["wareroll-VERSION-windows-x86_64.spdx.json", "sealprint-VERSION-macos-arm64.spdx.json"]



def cases(command):
    """(what the folder holds besides SHA256SUMS, that package or None, its state, must the
    command pass) for each package the command checks: those it names, else every one."""
    named = [package for package in PACKAGES if package in command] or PACKAGES
    return [case for package in named
            for case in [(f"{package} alone", package, "intact", True),
                         (f"{package} damaged", package, "damaged", False)]] + [
        ("no package", None, None, False)]


def readme_commands(readme):
    """(language, line) of each line of the code blocks between "Check what you downloaded" and
    the next paragraph that begins "Then"."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    start = next(index for index, line in enumerate(lines) if "Check what you downloaded" in line)
    end = next(index for index in range(start, len(lines)) if lines[index].startswith("Then"))
    commands, language = [], None
    for line in lines[start:end]:
        if line.strip().startswith("```"):
            language = None if language else line.strip()[3:]
        elif language and line.strip():
            commands.append((language, line.strip()))
    return commands


def posix_shells():
    shells = [[path, "--norc", "-c"] for path in [shutil.which("bash")] if path]
    shells += [[path, "-f", "-c"] for path in [shutil.which("zsh")] if path]
    for path in filter(None, os.environ.get("SEALPRINT_TEST_BASH", "").split(":")):
        shells.append([path, "--norc", "-c"])
    return shells


def powershell():
    here = os.path.dirname(os.path.abspath(__file__))
    for path in [os.environ.get("SEALPRINT_TEST_POWERSHELL"),
                 os.path.join(here, "..", "tools", "powershell", "pwsh"), shutil.which("pwsh")]:
        if path and os.path.isfile(path) and os.access(path, os.X_OK):
            return [path, "-NoProfile", "-NonInteractive", "-Command"]
    return None


def release_folder(folder, package, state):
    """Every asset's line in SHA256SUMS, as the release holds it; only PACKAGE kept."""
    sums = []
    for name in PACKAGES + DOCUMENTS:
        content = f"the content of {name}\n".encode()
        sums.append(f"{hashlib.sha256(content).hexdigest()}  {name}\n")
        if name == package:
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content if state == "intact" else content + b"!")
    with open(os.path.join(folder, "SHA256SUMS"), "w") as file:
        file.writelines(sums)


def main():
    commands = readme_commands(sys.argv[1])
    failures = []
    # Interactive zsh passes a # on as an argument: a comment on a printed line breaks it there.
    failures += [f"FAIL: '{command}' holds a comment" for _, command in commands if " #" in command]
    shells = posix_shells()
    pwsh = powershell()
    if not pwsh:
        print("note: no pwsh here, the PowerShell command is not run")
    for language, command in commands:
        for shown, package, state, passes in cases(command):
            for shell in ([pwsh] if pwsh else []) if language == "powershell" else shells:
                with tempfile.TemporaryDirectory() as folder:
                    release_folder(folder, package, state)
                    failures += check_in(folder, shell, command, package, passes, shown)
    used = [shell[0] for shell in shells + ([pwsh] if pwsh else [])]
    print("\n".join(failures) or "ok, run in " + ", ".join(used))
    return 1 if failures else 0


def check_in(folder, shell, command, package, passes, shown):
    result = subprocess.run([*shell, command], cwd=folder, capture_output=True, text=True,
                            env={**os.environ, "HOME": folder})
    if shell[-1] == "-Command":
        # Get-FileHash prints no verdict: the SHA256SUMS line that matches is the check, shown
        # highlighted and broken at the console's width.
        shown_line = re.sub(r"\x1b\[[0-9;]*m|\s", "", result.stdout)
        verdict = package is not None and package in shown_line
    else:
        verdict = result.returncode == 0
    if verdict == passes:
        return []
    return [f"FAIL: in {shell[0]}, '{command}' with {shown} "
            f"{'failed' if passes else 'passed'}:\n{result.stdout}{result.stderr}"]


if __name__ == "__main__":
    sys.exit(main())
