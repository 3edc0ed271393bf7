#!/usr/bin/env python3
"""Checks what scripts/sbom.py names and what it refuses, on a small stage of its own.

usage: sbom_test.py [unittest options]

The runtimes come from stand-ins: otool for a macOS package, a compiler for a Linux one.
scripts/manifests_test.py checks the documents of the real packages against SPDX's schema.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

kSbom = Path(__file__).resolve().parent / "sbom.py"
kProgram = "sealprint-1.2.3-macos-arm64/bin/sealprint"
# The tools have only the shell's builtins: PATH holds no other folder, so that no dpkg-query is
# found.
kOtool = ("#!/bin/sh\nprintf 'bin/sealprint:\\n\\t/usr/lib/libSystem.B.dylib"
          " (compatibility version 1.0.0, current version 1351.0.0)\\n'\n")
# A compiler that finds each library at one path.
kCompiler = "#!/bin/sh\necho /usr/lib/x86_64-linux-gnu/libstand-in.a\n"


class Stage:
    """A stage folder with the program and the names given, its archive, stand-in tools."""

    def __init__(self, root, names=()):
        self.root = root
        root.mkdir(parents=True, exist_ok=True)
        self.stage = root / "stage"
        for name in (kProgram, *names):
            (self.stage / name).parent.mkdir(parents=True, exist_ok=True)
            (self.stage / name).write_text(name)
        self.archive = root / "sealprint-1.2.3-macos-arm64.tar.gz"
        self.archive.write_bytes(b"the archive's bytes")
        self.tools = root / "tools"
        self.tools.mkdir()
        self.build = root / "build"
        (self.build / "CMakeFiles/3.25.1").mkdir(parents=True)
        compiler = self.tool("c++", kCompiler)
        (self.build / "CMakeFiles/3.25.1/CMakeCXXCompiler.cmake").write_text(
            f'set(CMAKE_CXX_COMPILER "{compiler}")\n')
        self.tool("otool", kOtool)
        self.output = root / "sealprint.spdx.json"

    def tool(self, name, text):
        path = self.tools / name
        path.write_text(text)
        path.chmod(0o755)
        return path

    def run(self, epoch="1700000000", runtime="macos", repository="owner/repo", archive=None):
        environment = {**os.environ, "PATH": str(self.tools)}
        environment.pop("SOURCE_DATE_EPOCH", None)
        if epoch is not None:
            environment["SOURCE_DATE_EPOCH"] = epoch
        return subprocess.run(
            [sys.executable, str(kSbom), "--archive", str(archive or self.archive),
             "--stage", str(self.stage), "--program", kProgram, "--build", str(self.build),
             "--runtime", runtime, "--repository", repository, "--output", str(self.output)],
            capture_output=True, text=True, env=environment, timeout=60)

    def document(self, **options):
        done = self.run(**options)
        if done.returncode != 0:
            raise AssertionError(done.stderr)
        return json.loads(self.output.read_text())


class Refusals(unittest.TestCase):
    """Each case: what is spoiled (sbom.py's options, or a tool taken away), and what the one line
    of the refusal must say; nothing may be written."""

    kCases = [
        ("a time that is no number", {"epoch": "abc"}, "in ASCII digits, and is 'abc'"),
        ("a time in Arabic-Indic digits", {"epoch": "\u0661\u0667" + "\u0660" * 8},
         "in ASCII digits"),
        ("no time", {"epoch": None}, "SOURCE_DATE_EPOCH must hold"),
        ("a time of 20 digits", {"epoch": "9" * 20},
         "is out of what an SPDX date holds, 1970-01-01 to 9999-12-31"),
        ("a time before 1970", {"epoch": "-1"}, "SOURCE_DATE_EPOCH=-1 is out of what"),
        ("a time after 9999", {"epoch": "253402300800"}, "SOURCE_DATE_EPOCH=253402300800 is out"),
        ("a repository with blanks and URL signs", {"repository": "x y?#/z"},
         "--repository 'x y?#/z' is not a GitHub repository's OWNER/NAME"),
        ("a repository named ..", {"repository": "a/.."}, "--repository 'a/..' is not"),
        ("a repository named .", {"repository": "a/."}, "--repository 'a/.' is not"),
        ("no archive", {"archive": "sealprint-1.2.3-macos-arm64.zip"},
         "sealprint-1.2.3-macos-arm64.zip: No such file or directory"),
        ("a version in Arabic-Indic digits", {"archive": "sealprint-\u0661.2.3-macos-arm64.zip"},
         "not a package's name"),
        ("no dpkg-query", {"runtime": "linux"}, "dpkg-query: No such file or directory"),
    ]

    def test_cases(self):
        for name, options, message in self.kCases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                stage = Stage(Path(root))
                if "archive" in options:
                    options = {**options, "archive": Path(root) / options["archive"]}
                    if "\u0661" in options["archive"].name:
                        shutil.copy(stage.archive, options["archive"])
                done = stage.run(**options)
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertTrue(done.stderr.startswith("sbom.py: "), done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(sorted(p.name for p in stage.root.glob("*.json*")), [])


class Document(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="sbom-test."))
        self.addCleanup(shutil.rmtree, self.root)

    def test_names_that_an_id_cannot_hold_apart_get_ids_of_their_own(self):
        # "b-2" is the plain ID of one name and the numbered one of another.
        names = ["a b", "a+b", "a-b", "a--b", "b-2", "b-", "b "]
        stage = Stage(self.root, names)
        document = stage.document()
        files = {entry["fileName"]: entry["SPDXID"] for entry in document["files"]}
        self.assertEqual(len(set(files.values())), len(files), files)
        # The first in order keeps the plain form, and a second run gives the same IDs.
        self.assertEqual(files["./a b"], "SPDXRef-File-a-b")
        first = stage.output.read_bytes()
        self.assertEqual(stage.run().returncode, 0)
        self.assertEqual(stage.output.read_bytes(), first)
        elements = {e["SPDXID"] for e in document["packages"] + document["files"]}
        self.assertEqual(len(elements), len(document["packages"]) + len(document["files"]))
        self.assertEqual(document["packages"][0]["hasFiles"], list(files.values()))
        for relation in document["relationships"]:
            self.assertIn(relation["spdxElementId"], elements | {"SPDXRef-DOCUMENT"})
            self.assertIn(relation["relatedSpdxElement"], elements)

    def test_the_first_and_the_last_time_an_spdx_date_holds(self):
        for epoch, created in (("0", "1970-01-01T00:00:00Z"),
                               ("253402300799", "9999-12-31T23:59:59Z")):
            with self.subTest(epoch):
                document = Stage(self.root / epoch).document(epoch=epoch)
                self.assertEqual(document["creationInfo"]["created"], created)


if __name__ == "__main__":
    unittest.main()
