#!/usr/bin/env python3
"""Checks scripts/formula_check.py: the version, against a stand-in `brew` that reads a
formula's version as Homebrew does, from formulas that scripts/manifests.py renders with the URLs
CI and the release give them; the installed paths, against tarballs that GNU tar lists.

usage: formula_check_test.py [unittest options]

Homebrew runs only on the macOS job, which runs formula_check.py against the real one. The
stand-in keeps the one rule that matters here: the version of a GitHub release's path, else the
last number of the file name.
"""

import io
import os
import subprocess
import sys
import tarfile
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


# A formula of the form that scripts/manifests.py writes, whose package lacks what a shell added
# later brings.
kFormula = """class Sealprint < Formula
  url "https://github.com/owner/name/releases/download/v1.2.3/sealprint-1.2.3-macos-arm64.tar.gz"

  def install
    bin.install "bin/sealprint"
    man1.install "share/man/man1/sealprint.1"
    fish_completion.install "share/fish/vendor_completions.d/sealprint.fish"
  end
end
"""
kTop = "sealprint-1.2.3-macos-arm64"
kMembers = ("bin/sealprint", "share/man/man1/sealprint.1",
            "share/fish/vendor_completions.d/sealprint.fish", "share/doc/sealprint/LICENSE")


class FormulaInstalls(unittest.TestCase):
    """Each case: the formula, the tarball's member paths (folders end with /), and the lines
    formula_check.py --installs must print (its standard error when it fails)."""

    kCases = [
        ("every installed path in the one folder", kFormula,
         [f"{kTop}/", *(f"{kTop}/{member}" for member in kMembers)], True,
         ["ok   every path that {formula} installs is in {tarball}"]),
        ("members named with ./, as some tars write them", kFormula,
         [f"./{kTop}/{member}" for member in kMembers], True,
         ["ok   every path that {formula} installs is in {tarball}"]),
        ("a package made before the fish completion", kFormula,
         [f"{kTop}/{member}" for member in kMembers if "fish" not in member], False,
         ["formula_check.py: {formula} installs share/fish/vendor_completions.d/sealprint.fish, "
          "which {tarball} lacks"]),
        ("a folder where the program goes", kFormula,
         [f"{kTop}/bin/sealprint/", *(f"{kTop}/{member}" for member in kMembers[1:])], True,
         ["ok   every path that {formula} installs is in {tarball}"]),
        ("the paths at the top, without the package's folder", kFormula, list(kMembers), False,
         ["formula_check.py: {tarball} unpacks into 2 entries, not one folder"]),
        ("an install line that the check cannot read",
         kFormula.replace('bin.install "bin/sealprint"', 'bin.install "bin/sealprint" => "sp"'),
         [f"{kTop}/{member}" for member in kMembers], False,
         ['formula_check.py: {formula}:5: not an install line of the form FOLDER.install "PATH": '
          'bin.install "bin/sealprint" => "sp"']),
        ("a formula that installs nothing", kFormula.split("  def install")[0],
         [f"{kTop}/{member}" for member in kMembers], False,
         ["formula_check.py: {formula} installs nothing"]),
    ]

    def setUp(self):
        self.temp = Path(tempfile.mkdtemp(prefix="formula-check-test."))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.temp)])

    def check(self, formula, tarball):
        return subprocess.run(
            [sys.executable, str(kScripts / "formula_check.py"), "--installs", str(formula),
             str(tarball)], capture_output=True, text=True)

    def test_cases(self):
        for number, (name, text, members, passes, lines) in enumerate(self.kCases):
            with self.subTest(name):
                formula = self.temp / f"sealprint-{number}.rb"
                formula.write_text(text)
                tarball = self.temp / f"package-{number}.tar.gz"
                with tarfile.open(tarball, "w:gz") as tar:
                    for member in members:
                        entry = tarfile.TarInfo(member.rstrip("/"))
                        if member.endswith("/"):
                            entry.type = tarfile.DIRTYPE
                            tar.addfile(entry)
                        else:
                            tar.addfile(entry, io.BytesIO())
                done = self.check(formula, tarball)
                self.assertEqual(done.returncode == 0, passes, done.stderr)
                self.assertEqual((done.stdout if passes else done.stderr).splitlines(),
                                 [line.format(formula=formula, tarball=tarball) for line in lines])

    def test_a_file_that_is_no_tarball(self):
        formula = self.temp / "sealprint.rb"
        formula.write_text(kFormula)
        not_a_tarball = self.temp / "package.tar.gz"
        not_a_tarball.write_text("no archive\n")
        done = self.check(formula, not_a_tarball)
        self.assertNotEqual(done.returncode, 0)
        (line,) = done.stderr.splitlines()
        self.assertTrue(line.startswith(f"formula_check.py: tar -tzf {not_a_tarball}: "), line)


if __name__ == "__main__":
    unittest.main()
