#!/usr/bin/env python3
"""Fails unless Homebrew reads the formula's version as the package's.

usage: formula_check.py FORMULA VERSION

Homebrew takes a formula's version from its URL: from the path of a GitHub release,
github.com/OWNER/NAME/releases/download/vX.Y.Z/, when the URL holds one, else from the last
number of the file name, which for sealprint-X.Y.Z-macos-arm64.tar.gz is 64. `brew info
--json=v2 FORMULA` says which it read.
"""

import json
import subprocess
import sys


def main(arguments):
    if len(arguments) != 2:
        sys.exit("usage: formula_check.py FORMULA VERSION")
    formula, version = arguments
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


if __name__ == "__main__":
    main(sys.argv[1:])
