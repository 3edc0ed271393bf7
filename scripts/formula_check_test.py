#!/usr/bin/env python3
"""Checks scripts/formula_check.py against a stand-in `brew` that reads a formula's version as
Homebrew does, from formulas that scripts/manifests.py renders with the URLs CI and the release
give them.

usage: formula_check_test.py [unittest options]

Homebrew runs only on the macOS job, which runs formula_check.py against the real one. The
stand-in keeps the one rule that matters here: the version of a GitHub release's path, else the
last number of the file name.
"""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

kScripts = Path(__file__).resolve().parent
kTarball = "sealprint-1.2.3-macos-arm64.tar.gz"
kStandIn = r'''#!/usr/bin/env python3
import json, os, re, sys
assert sys.argv[1:3] == ["info", "--json=v2"], sys.argv
try:
    text = open(os.environ["STAND_IN_FORMULA"]).read()
except FileNotFoundError:
    sys.exit("Error: No available formula with the name \"%s\"." % sys.argv[3])
url = re.search(r'^  url "([^"]+)"', text, re.M).group(1)
release = re.search(r"github\.com/[^/]+/[^/]+/releases/download/v?(\d+(?:\.\d+)+)/", url)
version = release.group(1) if release else re.findall(r"\d+", url.rsplit("/", 1)[1])[-1]
json.dump({"formulae": [{"name": "sealprint", "versions": {"stable": version}}], "casks": []},
          sys.stdout)
'''


class FormulaVersion(unittest.TestCase):
    """Each case: the --url-base the formula is rendered with (None: the release's own URL), and
    the one line formula_check.py must print (its standard error when it fails)."""

    kCases = [
        ("CI's package served under a release's path",
         "file://{temp}/github.com/owner/name/releases/download/v1.2.3", True,
         "ok   Homebrew reads owner/name/sealprint as version 1.2.3"),
        ("the release's asset", None, True,
         "ok   Homebrew reads owner/name/sealprint as version 1.2.3"),
        ("a path without the owner and name", "file://{temp}/assets/releases/download/v1.2.3",
         False, "formula_check.py: Homebrew reads owner/name/sealprint as version 64, not 1.2.3: "
         "its URL holds no github.com/OWNER/NAME/releases/download/v1.2.3/"),
        ("a release's path of another version",
         "file://{temp}/github.com/owner/name/releases/download/v1.2.2", False,
         "formula_check.py: Homebrew reads owner/name/sealprint as version 1.2.2, not 1.2.3: "
         "its URL holds no github.com/OWNER/NAME/releases/download/v1.2.3/"),
    ]

    def setUp(self):
        self.temp = Path(tempfile.mkdtemp(prefix="formula-check-test."))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.temp)])
        brew = self.temp / "bin/brew"
        brew.parent.mkdir()
        brew.write_text(kStandIn)
        brew.chmod(0o755)
        (self.temp / "SHA256SUMS").write_text(f"{'c' * 64}  {kTarball}\n")

    def check(self, formula):
        environment = {**os.environ, "STAND_IN_FORMULA": str(formula),
                       "PATH": f"{self.temp / 'bin'}{os.pathsep}{os.environ['PATH']}"}
        return subprocess.run(
            [sys.executable, str(kScripts / "formula_check.py"), "owner/name/sealprint", "1.2.3"],
            capture_output=True, text=True, env=environment)

    def test_cases(self):
        for name, url_base, passes, line in self.kCases:
            with self.subTest(name):
                out = self.temp / "rendered"
                base = [] if url_base is None else ["--url-base", url_base.format(temp=self.temp)]
                subprocess.run([sys.executable, str(kScripts / "manifests.py"), "--dist",
                                str(self.temp), "--repository", "owner/name", "--out", str(out),
                                "--only", "formula", *base], check=True, capture_output=True)
                done = self.check(out / "Formula/sealprint.rb")
                self.assertEqual(done.returncode == 0, passes, done.stderr)
                self.assertEqual((done.stdout if passes else done.stderr).splitlines(), [line])

    def test_a_formula_that_brew_cannot_find(self):
        done = self.check(self.temp / "no-such-formula.rb")
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(done.stderr.splitlines(), [
            'formula_check.py: brew info owner/name/sealprint: Error: No available formula with '
            'the name "owner/name/sealprint".'])


if __name__ == "__main__":
    unittest.main()
