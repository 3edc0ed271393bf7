#!/usr/bin/env python3
"""Checks a rendered Homebrew formula against its package.

usage: formula_check.py FORMULA VERSION
       formula_check.py --installs FORMULA_FILE TARBALL

The first form fails unless Homebrew reads the formula's version as the package's. Homebrew
takes a formula's version from its URL: from the path of a GitHub release,
github.com/OWNER/NAME/releases/download/vX.Y.Z/, when the URL holds one, else from the last
number of the file name, which for sealprint-X.Y.Z-macos-arm64.tar.gz is 64. `brew info
--json=v2 FORMULA` says which it read.

The second fails unless every path that the formula file installs is in the tarball's own
listing (`tar -tzf`), below the one folder that the tarball unpacks into and that Homebrew
installs from: a formula rendered from another tree than the package's installs a file the
package lacks, and `brew install` fails on it.
"""

import json
import re
import subprocess
import sys
from pathlib import PurePosixPath


def check_version(formula, version):
    done = subprocess.run(["brew", "info", "--json=v2", formula], capture_output=True, text=True)
    if done.returncode != 0:
        reason = (done.stderr.strip().splitlines() or [f"exit status {done.returncode}"])[-1]
        sys.exit(f"formula_check.py: brew info {formula}: {reason}")
    try:
        read = json.loads(done.stdout)["formulae"][0]["versions"]["stable"]
    except (ValueError, LookupError, TypeError):
        sys.exit(f"formula_check.py: brew info --json=v2 {formula} gives no stable version")
    if read != version:
        sys.exit(f"formula_check.py: Homebrew reads {formula} as version {read}, not {version}: "
                 f"its URL holds no github.com/OWNER/NAME/releases/download/v{version}/")
    print(f"ok   Homebrew reads {formula} as version {version}")


def check_installs(formula_file, tarball):
    try:
        text = open(formula_file, encoding="utf-8").read()
    except OSError as error:
        sys.exit(f"formula_check.py: cannot read {formula_file}: {error.strerror}")
    # The lines that scripts/manifests.py writes, `    FOLDER.install "PATH"`, and no other form:
    # a path this check passed over would go unchecked.
    installs = []
    for number, line in enumerate(text.splitlines(), 1):
        if re.search(r"\.install\b", line):
            found = re.fullmatch(r'\s+\w+\.install "([^"]+)"', line)
            if not found:
                sys.exit(f"formula_check.py: {formula_file}:{number}: not an install line of "
                         f"the form FOLDER.install \"PATH\": {line.strip()}")
            installs.append(found.group(1))
    if not installs:
        sys.exit(f"formula_check.py: {formula_file} installs nothing")
    done = subprocess.run(["tar", "-tzf", tarball], capture_output=True, text=True)
    if done.returncode != 0:
        reason = (done.stderr.strip().splitlines() or [f"exit status {done.returncode}"])[-1]
        sys.exit(f"formula_check.py: tar -tzf {tarball}: {reason}")
    members = {PurePosixPath(name).as_posix() for name in done.stdout.splitlines()}
    tops = {PurePosixPath(name).parts[0] for name in members if name != "."}
    if len(tops) != 1:
        sys.exit(f"formula_check.py: {tarball} unpacks into {len(tops)} entries, not one folder")
    (top,) = tops
    missing = [path for path in installs
               if f"{top}/{PurePosixPath(path).as_posix()}" not in members]
    for path in missing:
        print(f"formula_check.py: {formula_file} installs {path}, which {tarball} lacks",
              file=sys.stderr)
    if missing:
        sys.exit(1)
    print(f"ok   every path that {formula_file} installs is in {tarball}")


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "--installs":
        check_installs(*arguments[1:])
    elif len(arguments) == 2 and not arguments[0].startswith("-"):
        check_version(*arguments)
    else:
        sys.exit("usage: formula_check.py FORMULA VERSION\n"
                 "       formula_check.py --installs FORMULA_FILE TARBALL")


if __name__ == "__main__":
    main(sys.argv[1:])
