#!/usr/bin/env python3
"""Checks that scripts/archive.py packs a folder faithfully or refuses it cleanly.

usage: archive_test.py [unittest options]

GNU tar and Info-ZIP's unzip read the archives back: they, not Python's own readers, are what
users unpack with.
"""

import os
import socket
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

kArchive = Path(__file__).resolve().parent / "archive.py"
kCommitTime = "1767225600"  # 2026-01-01
# A planted archive of an earlier, killed run at the output path.
kLeftBehind = b"PK\x03\x04 cut short"


def archive(output, folder, epoch=kCommitTime):
    environment = {**os.environ, "SOURCE_DATE_EPOCH": epoch}
    if epoch is None:
        del environment["SOURCE_DATE_EPOCH"]
    # A FIFO once made it wait forever for a writer.
    return subprocess.run([sys.executable, str(kArchive), str(output), str(folder)],
                          capture_output=True, text=True, env=environment, timeout=60)


def package_folder(root):
    """A folder shaped like a package's stage: a program, a text, a folder of notices."""
    folder = root / "stage"
    (folder / "licenses").mkdir(parents=True)
    (folder / "program").write_bytes(b"\x7fELF program")
    (folder / "program").chmod(0o755)
    (folder / "README.txt").write_text("read me\n")
    (folder / "licenses/notice.txt").write_text("notice\n")
    return folder


def plant_fifo(folder):
    os.mkfifo(folder / "pipe")


def plant_dangling_link(folder):
    os.symlink("gone.txt", folder / "dangling")


def plant_link_to_folder(folder):
    os.symlink("licenses", folder / "more-licenses")


def plant_link_to_file(folder):
    os.symlink("README.txt", folder / "README-again.txt")


def plant_socket(folder):
    server = socket.socket(socket.AF_UNIX)
    server.bind(str(folder / "socket"))
    server.close()


def remove_folder(folder):
    for path in sorted(folder.rglob("*"), reverse=True):
        path.rmdir() if path.is_dir() else path.unlink()
    folder.rmdir()


class Refusals(unittest.TestCase):
    """Each case: how the folder is spoiled, the archive's extension, SOURCE_DATE_EPOCH, and what
    the one line of the refusal must say."""

    kCases = [
        ("a FIFO", plant_fifo, ".tar.gz", kCommitTime, "stage/pipe: a FIFO"),
        ("a FIFO in a zip", plant_fifo, ".zip", kCommitTime, "stage/pipe: a FIFO"),
        ("a dangling link", plant_dangling_link, ".zip", kCommitTime,
         "stage/dangling: a symbolic link"),
        ("a link to a folder", plant_link_to_folder, ".tar.gz", kCommitTime,
         "stage/more-licenses: a symbolic link"),
        ("a link to a file", plant_link_to_file, ".zip", kCommitTime,
         "stage/README-again.txt: a symbolic link"),
        ("a socket", plant_socket, ".tar.gz", kCommitTime, "stage/socket: a socket"),
        ("a folder that does not exist", remove_folder, ".zip", kCommitTime,
         "stage: no such folder"),
        ("a time before 1970 in a tar", None, ".tar.gz", "-1",
         "SOURCE_DATE_EPOCH=-1 is out of what a .tar.gz holds, 1970-01-01 to 2106-02-07"),
        ("a time after gzip's 32 bits", None, ".tar.gz", str(2**32),
         "SOURCE_DATE_EPOCH=4294967296 is out of what a .tar.gz holds"),
        ("a time before 1980 in a zip", None, ".zip", "315532799",
         "SOURCE_DATE_EPOCH=315532799 is out of what a .zip holds, 1980-01-01 to 2107-12-31"),
        ("a time after 2107 in a zip", None, ".zip", "4354819200",
         "SOURCE_DATE_EPOCH=4354819200 is out of what a .zip holds"),
        ("a time far out of any range", None, ".zip", "9" * 30, "is out of what a .zip holds"),
        ("a time of more digits than int() reads", None, ".zip", "9" * 5000,
         "is out of what a .zip holds"),
        ("a time that is no number", None, ".tar.gz", "yesterday",
         "SOURCE_DATE_EPOCH must hold a time in seconds since 1970, in ASCII digits, and is "
         "'yesterday'"),
        # int() reads each of these as a number.
        ("a time with underscores", None, ".tar.gz", "1_700_000_000", "in ASCII digits"),
        ("a time between blanks", None, ".zip", " 1700000000 ", "in ASCII digits"),
        ("a time with a plus", None, ".zip", "+1700000000", "in ASCII digits"),
        ("a time in Arabic-Indic digits", None, ".tar.gz", "\u0661\u0667" + "\u0660" * 8,
         "in ASCII digits"),
        ("no time", None, ".tar.gz", None, "in ASCII digits, and is not set"),
    ]

    def test_cases(self):
        for name, spoil, extension, epoch, message in self.kCases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                root = Path(root)
                folder = package_folder(root)
                if spoil:
                    spoil(folder)
                output = root / f"package{extension}"
                output.write_bytes(kLeftBehind)
                done = archive(output, folder, epoch)
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertTrue(done.stderr.startswith("archive.py: "), done.stderr)
                self.assertEqual(sorted(p.name for p in root.iterdir() if p != folder),
                                 [], "something is left beside the folder")


    def test_an_output_of_another_kind_is_refused_and_left_alone(self):
        with tempfile.TemporaryDirectory() as root:
            root = Path(root)
            output = root / "package.tar"
            output.write_text("someone's tar\n")
            done = archive(output, package_folder(root))
            self.assertNotEqual(done.returncode, 0)
            self.assertEqual(done.stderr, f"archive.py: {output}: neither .tar.gz nor .zip\n")
            self.assertEqual(output.read_text(), "someone's tar\n")


class FaithfulPacking(unittest.TestCase):
    # Longer than ustar's 100-byte name and, whole, than its 155-byte prefix with it.
    kLongFolder = "f" * 120
    kLongName = "n" * 150 + ".txt"

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="archive-test."))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.root)])
        self.folder = package_folder(self.root)
        (self.folder / self.kLongFolder).mkdir()
        (self.folder / self.kLongFolder / self.kLongName).write_text("a long way down\n")
        self.long_member = f"{self.kLongFolder}/{self.kLongName}"

    def unpacked(self, *command):
        """{path: content} of the files that COMMAND... FOLDER unpacks into an empty FOLDER."""
        target = self.root / "unpacked"
        subprocess.run([*map(str, command), str(target)], check=True, capture_output=True)
        return {str(p.relative_to(target)): p.read_bytes() for p in target.rglob("*")
                if p.is_file()}

    def expected(self):
        return {str(p.relative_to(self.folder)): p.read_bytes() for p in self.folder.rglob("*")
                if p.is_file()}

    def test_a_tar_holds_every_name_whole_with_the_commit_time(self):
        output = self.root / "package.tar.gz"
        output.write_bytes(kLeftBehind)
        done = archive(output, self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        (self.root / "unpacked").mkdir()
        self.assertEqual(self.unpacked("tar", "--no-same-owner", "-xzf", output, "-C"),
                         self.expected())
        listing = subprocess.run(["tar", "--full-time", "--numeric-owner", "-tvzf", str(output)],
                                 capture_output=True, text=True, check=True, env={"TZ": "UTC"})
        lines = {line.split()[-1]: line.split()[:5] for line in listing.stdout.splitlines()}
        self.assertEqual(lines[self.long_member],
                         ["-rw-r--r--", "0/0", "16", "2026-01-01", "00:00:00"])
        self.assertEqual(lines["program"][0], "-rwxr-xr-x")
        self.assertEqual(lines["licenses/"][0], "drwxr-xr-x")

    def test_a_zip_holds_every_file_with_its_mode(self):
        output = self.root / "package.zip"
        output.write_bytes(kLeftBehind)
        done = archive(output, self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.unpacked("unzip", "-q", output, "-d"), self.expected())
        listing = subprocess.run(["unzip", "-Z", "-T", str(output)], capture_output=True,
                                 text=True, check=True).stdout
        modes = {line.split()[-1]: line.split()[0] for line in listing.splitlines()[1:-1]}
        self.assertEqual(modes["program"], "-rwxr-xr-x")
        self.assertEqual(modes[self.long_member], "-rw-r--r--")
        self.assertIn("20260101.000000", listing)

    def test_two_runs_write_the_same_bytes(self):
        for extension in (".tar.gz", ".zip"):
            with self.subTest(extension):
                first, second = self.root / f"first{extension}", self.root / f"second{extension}"
                self.assertEqual(archive(first, self.folder).returncode, 0)
                os.utime(self.folder / "README.txt", (0, 0))
                self.assertEqual(archive(second, self.folder).returncode, 0)
                self.assertEqual(first.read_bytes(), second.read_bytes())


if __name__ == "__main__":
    unittest.main()
