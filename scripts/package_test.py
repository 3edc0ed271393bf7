#!/usr/bin/env python3
"""Checks how scripts/package.sh replaces what dist/ holds, and that it runs once at a time.

usage: package_test.py [unittest options]

Each test runs package.sh in a clone of its own that holds only what package.sh reads, with
stand-ins on PATH for what builds: a cmake that configures, builds and installs a small program
at once, a compiler that names where a runtime library lies and a dpkg-query that names its
package. scripts/package_check.sh runs the real builds.
"""

import os
import platform
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

kRoot = Path(__file__).resolve().parent.parent
# What package.sh reads of the repository.
kCopied = ("scripts", "packaging", "LICENSE", "sealprint/completions/shells.tsv")
kRepository = "example-owner/example-repo"
kZip = "wareroll-1.2.3-windows-x86_64.zip"
kTarball = f"sealprint-1.2.3-linux-{platform.machine()}.tar.gz"

# cmake as package.sh calls it: --preset PRESET -B FOLDER..., --build FOLDER, --install FOLDER
# --prefix PREFIX. The program's bytes are $STAND_IN_BUILD's; with $STAND_IN_HOLD set, the build
# notes that it started and waits until the file $STAND_IN_HOLD.released appears.
kCmake = r"""#!/bin/bash
set -euo pipefail
tools=$(dirname "$0")
case $1 in
  --preset)
    folder=$4
    mkdir -p "$folder/CMakeFiles/3.25.1"
    echo "CMAKE_PROJECT_VERSION:STATIC=1.2.3" >"$folder/CMakeCache.txt"
    echo "set(CMAKE_CXX_COMPILER \"$tools/c++\")" \
      >"$folder/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake"
    echo "$2" >"$folder/preset"
    ;;
  --build)
    if [[ -n ${STAND_IN_HOLD:-} ]]; then
      touch "$STAND_IN_HOLD.started"
      until [[ -e $STAND_IN_HOLD.released ]]; do sleep 0.05; done
    fi
    ;;
  --install)
    mkdir -p "$4/bin" "$4/share/man/man1"
    if [[ $(cat "$2/preset") == windows ]]; then
      printf 'MZ %s' "$STAND_IN_BUILD" >"$4/bin/wareroll.exe"
    else
      printf 'ELF %s' "$STAND_IN_BUILD" >"$4/bin/sealprint"
      chmod +x "$4/bin/sealprint"
      echo '.TH SEALPRINT 1' >"$4/share/man/man1/sealprint.1"
    fi
    ;;
esac
"""
kCompiler = "#!/bin/sh\necho /usr/lib/stand-in/libstand-in.a\n"
kDpkgQuery = ("#!/bin/sh\ncase $1 in\n  -S) echo \"libstand-in:amd64: $2\" ;;\n"
              "  -W) printf '1.0-1 amd64' ;;\nesac\n")


def sha256sum_check(dist):
    return subprocess.run(["sha256sum", "--quiet", "--strict", "-c", "SHA256SUMS"], cwd=dist,
                          capture_output=True, text=True)


def snapshot(folder):
    """{relative path: content, or None for a folder} of everything below folder."""
    return {str(p.relative_to(folder)): None if p.is_dir() else p.read_bytes()
            for p in sorted(folder.rglob("*"))}


class Clone:
    def __init__(self, root):
        self.folder = root / "clone"
        for relative in kCopied:
            source, target = kRoot / relative, self.folder / relative
            target.parent.mkdir(parents=True, exist_ok=True)
            if source.is_dir():
                shutil.copytree(source, target, ignore=shutil.ignore_patterns("__pycache__"))
            else:
                shutil.copy2(source, target)
        self.dist = self.folder / "dist"
        self.tools = root / "tools"
        self.tools.mkdir()
        for name, text in (("cmake", kCmake), ("c++", kCompiler), ("dpkg-query", kDpkgQuery),
                           # The packaging requirements that package.sh would otherwise install.
                           ("ninja", "#!/bin/sh\n"), ("g++", "#!/bin/sh\n"),
                           ("x86_64-w64-mingw32-g++-posix", "#!/bin/sh\n")):
            (self.tools / name).write_text(text)
            (self.tools / name).chmod(0o755)
        environment = {**os.environ, "GIT_AUTHOR_DATE": "2026-01-01T00:00:00Z",
                       "GIT_COMMITTER_DATE": "2026-01-01T00:00:00Z"}
        for command in (["init", "-q"], ["add", "-A"],
                        ["-c", "user.name=test", "-c", "user.email=test@localhost", "commit",
                         "-q", "-m", "packaged"]):
            subprocess.run(["git", *command], cwd=self.folder, check=True, env=environment)

    def environment(self, build, hold=None):
        environment = {**os.environ, "PATH": f"{self.tools}:{os.environ['PATH']}",
                       "STAND_IN_BUILD": build}
        if hold:
            environment["STAND_IN_HOLD"] = str(hold)
        return environment

    def package(self, *packages, build="first"):
        return subprocess.run(
            ["bash", "scripts/package.sh", "--repository", kRepository, *packages],
            cwd=self.folder, capture_output=True, text=True, env=self.environment(build),
            timeout=120)

    def start(self, *packages, build="first", hold=None):
        return subprocess.Popen(
            ["bash", "scripts/package.sh", "--repository", kRepository, *packages],
            cwd=self.folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            env=self.environment(build, hold))


class Dist(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="package-test."))
        self.addCleanup(shutil.rmtree, self.root)
        self.clone = Clone(self.root)

    def assertPackaged(self, done):
        self.assertEqual(done.returncode, 0, done.stderr)
        checked = sha256sum_check(self.clone.dist)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_a_folder_in_the_way_of_one_file_leaves_every_file_and_line_as_they_were(self):
        self.assertPackaged(self.clone.package("wareroll"))
        # Where the other package's document goes, which the zip comes before.
        obstacle = self.clone.dist / kTarball.replace(".tar.gz", ".spdx.json")
        obstacle.mkdir()
        before = snapshot(self.clone.dist)
        done = self.clone.package(build="second")
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(snapshot(self.clone.dist), before)
        self.assertEqual(done.stderr.splitlines()[-1:], [
            f"package.sh: dist/{obstacle.name} is a folder: nothing in dist/ is replaced"])
        obstacle.rmdir()
        self.assertEqual(sha256sum_check(self.clone.dist).returncode, 0)

    def test_the_lines_of_the_other_files_are_kept_the_last_one_without_a_line_feed_too(self):
        self.clone.dist.mkdir()
        lines = []
        for name in ("notes.txt", "other.txt"):
            (self.clone.dist / name).write_text(f"{name}\n")
            digest = subprocess.run(["sha256sum", name], cwd=self.clone.dist, check=True,
                                    capture_output=True, text=True).stdout
            lines.append(digest.rstrip("\n"))
        (self.clone.dist / "SHA256SUMS").write_text("\n".join(lines))
        self.assertPackaged(self.clone.package())
        sums = (self.clone.dist / "SHA256SUMS").read_text().splitlines()
        self.assertEqual(sums[:2], lines)
        self.assertEqual([line.split("  ")[1] for line in sums[2:]], [
            kZip, kZip.replace(".zip", ".spdx.json"), kTarball,
            kTarball.replace(".tar.gz", ".spdx.json")])


class OneRunAtATime(unittest.TestCase):
    def test_a_second_run_refuses_while_the_first_builds_and_the_first_ends_whole(self):
        with tempfile.TemporaryDirectory() as root:
            clone = Clone(Path(root))
            hold = Path(root) / "hold"
            first = clone.start("wareroll", hold=hold)
            try:
                deadline = time.monotonic() + 60
                while not hold.with_name("hold.started").exists():
                    if first.poll() is not None:
                        self.fail(f"the first run ended: {first.communicate()[1]}")
                    self.assertLess(time.monotonic(), deadline, "the first run never built")
                    time.sleep(0.05)
                second = clone.package("wareroll", build="second")
                self.assertNotEqual(second.returncode, 0)
                self.assertEqual(second.stderr.splitlines(), [
                    "package.sh: another scripts/package.sh is running in this clone (it holds "
                    "build/package.lock); run me again once it ends"])
                self.assertTrue((clone.folder / "build/package/windows/preset").exists(),
                                "the second run deleted the first one's build folder")
            finally:
                hold.with_name("hold.released").touch()
                out, err = first.communicate(timeout=120)
            self.assertEqual(first.returncode, 0, err)
            self.assertEqual(sha256sum_check(clone.dist).returncode, 0)
            # The lock ends with the run: a third one goes ahead.
            self.assertEqual(clone.package("wareroll").returncode, 0)


if __name__ == "__main__":
    unittest.main()
