#!/usr/bin/env python3
"""Checks scripts/manifests.py and the SPDX documents against packages that scripts/package.sh made.

usage: manifests_test.py --dist DIR --repository OWNER/NAME [unittest options]

DIR is a dist/ folder of both packages (scripts/package_check.sh passes its own). The formula is
for the macOS tarball, which only a Mac makes: this machine's sealprint tarball stands in for it,
repacked under the macOS name, as both come from the same steps of package.sh. Offline: the
schemas are the copies in packaging/schemas/, read by Debian's python3-jsonschema.
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile
from pathlib import Path

import jsonschema
import yaml

kRoot = Path(__file__).resolve().parent.parent
kSchemas = kRoot / "packaging/schemas"
kManifests = kRoot / "scripts/manifests.py"
# SPDX 2.3's schema is of draft 2019-09, Scoop's and winget's of draft-07: a validator that fell
# back to another draft would check other rules.
kSchemaDrafts = {
    "spdx-2.3/spdx-schema.json": jsonschema.Draft201909Validator,
    "scoop/schema.json": jsonschema.Draft7Validator,
    "winget-1.28.0/manifest.version.1.28.0.json": jsonschema.Draft7Validator,
    "winget-1.28.0/manifest.installer.1.28.0.json": jsonschema.Draft7Validator,
    "winget-1.28.0/manifest.defaultLocale.1.28.0.json": jsonschema.Draft7Validator,
}
kWingetSchemas = {
    "version": "winget-1.28.0/manifest.version.1.28.0.json",
    "installer": "winget-1.28.0/manifest.installer.1.28.0.json",
    "defaultLocale": "winget-1.28.0/manifest.defaultLocale.1.28.0.json",
}

options = None


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def validator(schema_name):
    schema = json.loads((kSchemas / schema_name).read_text())
    kind = jsonschema.validators.validator_for(schema)
    assert kind is kSchemaDrafts[schema_name], f"{schema_name}: read as {kind.__name__}"
    kind.check_schema(schema)
    return kind(schema, format_checker=kind.FORMAT_CHECKER)


def schema_errors(schema_name, instance):
    return [f"{'/'.join(map(str, error.absolute_path))}: {error.message}"
            for error in validator(schema_name).iter_errors(instance)]


def tar_files(path):
    """{member path: content} of the files in a .tar.gz."""
    with tarfile.open(path) as tar:
        return {member.name: tar.extractfile(member).read() for member in tar if member.isfile()}


def zip_files(path):
    with zipfile.ZipFile(path) as archive:
        return {name: archive.read(name) for name in archive.namelist() if not name.endswith("/")}


def render(dist, out, *extra, repository=None):
    # Without asserts, as python3 -O runs it: no check may lean on one.
    return subprocess.run(
        [sys.executable, "-O", str(kManifests), "--dist", str(dist),
         "--repository", repository or options.repository, "--out", str(out), *extra],
        capture_output=True, text=True)


def sums_text(files):
    return "".join(f"{sha256(Path(file).read_bytes())}  {Path(file).name}\n" for file in files)


class Release:
    """A release folder made from the packages under test, and the manifests rendered from it."""

    def __init__(self, dist):
        self.folder = Path(tempfile.mkdtemp(prefix="manifests-test."))
        names = os.listdir(dist)
        self.zip = self.folder / self.one(names, r"wareroll-(\d+\.\d+\.\d+)-windows-x86_64\.zip")
        shutil.copy(Path(dist) / self.zip.name, self.zip)
        linux = self.one(names, r"sealprint-\d+\.\d+\.\d+-linux-x86_64\.tar\.gz")
        self.version = re.match(r"wareroll-([^-]+)-", self.zip.name).group(1)
        self.top = f"sealprint-{self.version}-macos-arm64"
        self.tarball = self.folder / f"{self.top}.tar.gz"
        self.repack(Path(dist) / linux, self.tarball)
        (self.folder / "SHA256SUMS").write_text(sums_text([self.zip, self.tarball]))
        self.out = self.folder / "rendered"
        done = render(self.folder, self.out)
        if done.returncode != 0:
            raise RuntimeError(f"manifests.py failed: {done.stderr}")
        self.assets = f"https://github.com/{options.repository}/releases/download/v{self.version}"

    @staticmethod
    def one(names, pattern):
        found = [name for name in names if re.fullmatch(pattern, name)]
        if len(found) != 1:
            raise RuntimeError(f"{options.dist} must hold one {pattern}: {found}")
        return found[0]

    def repack(self, linux, output):
        unpacked = self.folder / "unpacked"
        with tarfile.open(linux) as tar:
            tar.extractall(unpacked)
        (top,) = os.listdir(unpacked)
        os.rename(unpacked / top, unpacked / self.top)
        subprocess.run(
            [sys.executable, str(kRoot / "scripts/archive.py"), str(output), str(unpacked)],
            check=True, env={**os.environ, "SOURCE_DATE_EPOCH": "0"})


release = None


def setUpModule():
    global release
    release = Release(options.dist)


def tearDownModule():
    if release:
        shutil.rmtree(release.folder)


class Formula(unittest.TestCase):
    def setUp(self):
        self.text = (release.out / "Formula/sealprint.rb").read_text()

    def test_is_ruby(self):
        checked = subprocess.run(["ruby", "-c", str(release.out / "Formula/sealprint.rb")],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_points_at_the_tarball_with_its_hash(self):
        self.assertIn(f'url "{release.assets}/{release.tarball.name}"\n', self.text)
        self.assertIn(f'sha256 "{sha256(release.tarball.read_bytes())}"\n', self.text)

    def test_installs_every_shipped_file_but_the_documents(self):
        installed = re.findall(r'^\s+\w+\.install "([^"]+)"$', self.text, re.M)
        members = tar_files(release.tarball)
        for path in installed:
            self.assertIn(f"{release.top}/{path}", members, "the formula installs a missing file")
        shipped = {name.split("/", 1)[1] for name in members if "/share/doc/" not in name}
        self.assertEqual(shipped, set(installed))


class ScoopManifest(unittest.TestCase):
    def setUp(self):
        self.manifest = json.loads((release.out / "bucket/wareroll.json").read_text())

    def test_matches_the_schema(self):
        self.assertEqual(schema_errors("scoop/schema.json", self.manifest), [])

    def test_points_at_the_zip_and_the_program_in_it(self):
        x64 = self.manifest["architecture"]["64bit"]
        self.assertEqual(x64["url"], f"{release.assets}/{release.zip.name}")
        self.assertEqual(x64["hash"], sha256(release.zip.read_bytes()))
        self.assertIn(self.manifest["bin"], zip_files(release.zip))

    def test_autoupdate_finds_this_release_and_its_hash(self):
        # Scoop's substitutions for the next version, applied to this one.
        update = self.manifest["autoupdate"]["architecture"]["64bit"]
        url = update["url"].replace("$version", release.version)
        self.assertEqual(url, f"{release.assets}/{release.zip.name}")
        base, name = url.rsplit("/", 1)
        self.assertEqual(update["hash"]["url"].replace("$baseurl", base), f"{base}/SHA256SUMS")
        pattern = update["hash"]["regex"].replace("$sha256", "([a-fA-F0-9]{64})")
        pattern = pattern.replace("$basename", re.escape(name))
        found = re.search(pattern, (release.folder / "SHA256SUMS").read_text())
        self.assertEqual(found and found.group(1), sha256(release.zip.read_bytes()))


class WingetManifests(unittest.TestCase):
    def setUp(self):
        owner = options.repository.split("/")[0]
        self.folder = release.out / "winget" / f"{owner}.wareroll" / release.version
        self.files = {path.name: path.read_text() for path in sorted(self.folder.iterdir())}
        # Every scalar as text, as winget reads them; "1.10" must not become a number.
        self.manifests = {name: yaml.load(text, Loader=yaml.BaseLoader)
                          for name, text in self.files.items()}

    def test_match_their_schemas(self):
        kinds = sorted(manifest["ManifestType"] for manifest in self.manifests.values())
        self.assertEqual(kinds, sorted(kWingetSchemas))
        for name, manifest in self.manifests.items():
            with self.subTest(name):
                schema = kWingetSchemas[manifest["ManifestType"]]
                self.assertEqual(schema_errors(schema, manifest), [])

    def test_no_scalar_changes_type_in_a_typed_reader(self):
        for name, text in self.files.items():
            with self.subTest(name):
                self.assertEqual(yaml.safe_load(text), self.manifests[name])

    def test_name_one_package_version_and_the_zip(self):
        identifier = self.folder.parent.name
        for name, manifest in self.manifests.items():
            self.assertTrue(name.startswith(identifier + "."), name)
            self.assertEqual((manifest["PackageIdentifier"], manifest["PackageVersion"]),
                             (identifier, release.version))
        (installer,) = [m for m in self.manifests.values() if m["ManifestType"] == "installer"]
        (entry,) = installer["Installers"]
        self.assertEqual(entry["InstallerUrl"], f"{release.assets}/{release.zip.name}")
        self.assertEqual(entry["InstallerSha256"].lower(), sha256(release.zip.read_bytes()))
        for nested in installer["NestedInstallerFiles"]:
            self.assertIn(nested["RelativeFilePath"], zip_files(release.zip))


class CommittedManifests(unittest.TestCase):
    """Formula/ and bucket/ as a release's pull request commits them: the released workflow's
    push starts no CI, the pull request does, and these checks are what it checks of them."""

    kReleaseUrl = r"https://github\.com/[^/]+/[^/]+/releases/download/v{version}/{name}"

    def committed(self, relative):
        path = kRoot / relative
        if not path.exists():
            self.skipTest(f"no release has committed {relative} yet")
        return path

    def test_the_scoop_manifest_matches_the_schema_and_points_at_its_release(self):
        manifest = json.loads(self.committed("bucket/wareroll.json").read_text())
        self.assertEqual(schema_errors("scoop/schema.json", manifest), [])
        version = manifest["version"]
        self.assertRegex(manifest["architecture"]["64bit"]["url"], self.kReleaseUrl.format(
            version=re.escape(version), name=re.escape(f"wareroll-{version}-windows-x86_64.zip")))

    def test_the_formula_is_ruby_at_a_release_url_that_homebrew_reads_a_version_from(self):
        path = self.committed("Formula/sealprint.rb")
        checked = subprocess.run(["ruby", "-c", str(path)], capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stderr)
        url = re.search(r'^  url "([^"]+)"$', path.read_text(), re.M).group(1)
        self.assertRegex(url, self.kReleaseUrl.format(
            version=r"(\d+\.\d+\.\d+)", name=r"sealprint-\1-macos-arm64\.tar\.gz"))


class SpdxDocuments(unittest.TestCase):
    def setUp(self):
        self.dist = Path(options.dist)
        self.listed = (self.dist / "SHA256SUMS").read_text()
        self.documents = sorted(self.dist.glob("*.spdx.json"))

    def test_one_beside_each_package_and_listed_in_the_sums(self):
        packages = sorted(p.name for p in self.dist.iterdir() if p.suffix in (".zip", ".gz"))
        names = sorted(p.name for p in self.documents)
        expected = sorted(re.sub(r"\.(zip|tar\.gz)$", ".spdx.json", p) for p in packages)
        self.assertEqual(names, expected)
        for name in names:
            self.assertRegex(self.listed, rf"(?m)^[0-9a-f]{{64}}  {re.escape(name)}$")

    def test_match_spdx_2_3(self):
        for path in self.documents:
            with self.subTest(path.name):
                document = json.loads(path.read_text())
                self.assertEqual(schema_errors("spdx-2.3/spdx-schema.json", document), [])

    def test_the_schema_check_rejects_a_broken_document(self):
        broken = json.loads(self.documents[0].read_text())
        del broken["documentNamespace"]
        broken["packages"][0]["checksums"][0]["algorithm"] = "SHA-256"
        self.assertEqual(len(schema_errors("spdx-2.3/spdx-schema.json", broken)), 2)

    def test_hold_the_builds_hashes_and_link_the_runtimes(self):
        for path in self.documents:
            with self.subTest(path.name):
                document = json.loads(path.read_text())
                stem = path.name.removesuffix(".spdx.json")
                archive = next(self.dist / f"{stem}{kind}" for kind in (".zip", ".tar.gz")
                               if (self.dist / f"{stem}{kind}").exists())
                members = (tar_files if archive.suffix == ".gz" else zip_files)(archive)
                elements = {e["SPDXID"]: e for e in document["packages"] + document["files"]}
                (described,) = [e for e in document["packages"]
                                if e.get("packageFileName") == archive.name]
                self.assertEqual(described["checksums"], [
                    {"algorithm": "SHA256", "checksumValue": sha256(archive.read_bytes())}])

                files = {f["fileName"]: f for f in document["files"]}
                self.assertEqual(set(files), {"./" + name for name in members})
                for name, content in members.items():
                    self.assertIn({"algorithm": "SHA256", "checksumValue": sha256(content)},
                                  files["./" + name]["checksums"])

                for relation in document["relationships"]:
                    for end in (relation["spdxElementId"], relation["relatedSpdxElement"]):
                        self.assertIn(end, {*elements, "SPDXRef-DOCUMENT"})
                links = [relation["relatedSpdxElement"] for relation in document["relationships"]
                         if relation["relationshipType"] in ("STATIC_LINK", "DYNAMIC_LINK")]
                self.assertGreaterEqual(len(links), 2, "the runtimes in the program")
                for link in links:
                    runtime = elements[link]
                    self.assertTrue(runtime["versionInfo"] and runtime["licenseDeclared"], runtime)


class AppleRuntimes(unittest.TestCase):
    """The macOS libraries come from otool, which only a Mac has: a stand-in prints what it
    prints for a program linked against libc++ and libSystem, then for one more library."""

    kOtool = ("bin/sealprint:\n"
              "\t/usr/lib/libc++.1.dylib"
              " (compatibility version 1.0.0, current version 1800.101.0)\n"
              "\t/usr/lib/libSystem.B.dylib"
              " (compatibility version 1.0.0, current version 1351.0.0)\n")
    kUnknown = "\t/usr/lib/libz.1.dylib (compatibility version 1.0.0, current version 1.2.12)\n"

    def document(self, folder, otool_text):
        top = folder / "stage"
        program = top / "sealprint-1.2.3-macos-arm64/bin/sealprint"
        program.parent.mkdir(parents=True)
        program.write_bytes(b"a program")
        tools = folder / "tools"
        tools.mkdir()
        (tools / "otool").write_text(f"#!/bin/sh\ncat <<'EOF'\n{otool_text}EOF\n")
        (tools / "otool").chmod(0o755)
        archive = folder / "sealprint-1.2.3-macos-arm64.tar.gz"
        environment = {**os.environ, "SOURCE_DATE_EPOCH": "1700000000",
                       "PATH": f"{tools}:{os.environ['PATH']}"}
        subprocess.run([sys.executable, str(kRoot / "scripts/archive.py"), str(archive), str(top)],
                       check=True, env=environment)
        output = folder / "sealprint.spdx.json"
        done = subprocess.run(
            [sys.executable, str(kRoot / "scripts/sbom.py"), "--archive", str(archive),
             "--stage", str(top), "--program", "sealprint-1.2.3-macos-arm64/bin/sealprint",
             "--build", str(folder), "--runtime", "macos", "--repository", options.repository,
             "--output", str(output)], capture_output=True, text=True, env=environment)
        return done, output

    def test_loaded_libraries_are_apples_and_not_shipped(self):
        with tempfile.TemporaryDirectory() as folder:
            done, output = self.document(Path(folder), self.kOtool)
            self.assertEqual(done.returncode, 0, done.stderr)
            document = json.loads(output.read_text())
            self.assertEqual(schema_errors("spdx-2.3/spdx-schema.json", document), [])
            runtimes = {p["SPDXID"]: p for p in document["packages"]}
            loaded = [(runtimes[r["relatedSpdxElement"]]["name"],
                       runtimes[r["relatedSpdxElement"]]["versionInfo"],
                       runtimes[r["relatedSpdxElement"]]["supplier"])
                      for r in document["relationships"] if r["relationshipType"] == "DYNAMIC_LINK"]
            self.assertEqual(loaded, [
                ("libc++.1.dylib", "1800.101.0", "Organization: Apple Inc."),
                ("libSystem.B.dylib", "1351.0.0", "Organization: Apple Inc."),
            ])
            self.assertEqual(document["creationInfo"]["created"], "2023-11-14T22:13:20Z")

    def test_a_library_without_a_licence_in_the_table_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            done, output = self.document(Path(folder), self.kOtool + self.kUnknown)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("loads /usr/lib/libz.1.dylib: give its licence", done.stderr)
            self.assertFalse(output.exists())


class RenderingErrors(unittest.TestCase):
    """Each case: a release folder's SHA256SUMS (None: none), manifests.py's extra options, and
    what its one line must say; nothing may be written."""

    kZip = "wareroll-1.2.3-windows-x86_64.zip"
    kTarball = "sealprint-1.2.3-macos-arm64.tar.gz"
    kSums = f"{'a' * 64}  {kZip}\n{'b' * 64}  {kTarball}\n"
    kCases = [
        ("no SHA256SUMS", None, [], "cannot read"),
        ("no tarball", f"{'a' * 64}  {kZip}\n", [], "must list one sealprint-VERSION-macos-arm64"),
        ("no zip", f"{'a' * 64}  {kTarball}\n", [],
         "must list one wareroll-VERSION-windows-x86_64"),
        ("two zips", f"{'a' * 64}  {kZip}\n{'b' * 64}  wareroll-1.2.4-windows-x86_64.zip\n",
         ["--only", "scoop"], "not: wareroll-1.2.3-windows-x86_64.zip, wareroll-1.2.4"),
        ("two versions", f"{'a' * 64}  {kZip}\n{'b' * 64}  sealprint-1.2.4-macos-arm64.tar.gz\n",
         [], "different versions: 1.2.3, 1.2.4"),
        ("a broken line", f"{'a' * 63}  {kZip}\n", [], "SHA256SUMS:1: not a sha256sum line"),
        ("two digests of one file", f"{kSums}{'c' * 64} *{kZip}\n", [],
         f"SHA256SUMS:3: a second digest of {kZip}, which an earlier line gives another"),
        ("a version in Arabic-Indic digits", kSums.replace("1.2.3", "\u0661.2.3"), [],
         "must list one sealprint-VERSION-macos-arm64.tar.gz, not: none"),
        # Each would end the formula's string and go on as Ruby code.
        ("a URL base with a quote", kSums, ["--url-base", 'file:///tmp/a"; system "id"; "'],
         "--url-base 'file:///tmp/a\"; system \"id\"; \"' is not an https:// or file:// URL"),
        ("a URL base with an interpolation", kSums, ["--url-base", "file:///tmp/#{`id`}"],
         "is not an https:// or file:// URL"),
        ("a URL base with a backslash", kSums, ["--url-base", "file:///tmp/a\\"],
         "is not an https:// or file:// URL"),
        ("a URL base with a blank", kSums, ["--url-base", "https://example.com/a b"],
         "is not an https:// or file:// URL"),
        ("a URL base of another scheme", kSums, ["--url-base", "ftp://example.com/dist"],
         "is not an https:// or file:// URL"),
    ]

    def test_cases(self):
        for name, sums, extra, message in self.kCases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                folder = Path(folder)
                if sums is not None:
                    (folder / "SHA256SUMS").write_text(sums)
                done = render(folder, folder / "out", *extra)
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertFalse((folder / "out").exists())

    def test_a_repository_that_is_no_owner_and_name(self):
        for repository in ("owner", "a/..", "a/.", "a/b/c", "x y?#/z"):
            with self.subTest(repository), tempfile.TemporaryDirectory() as folder:
                folder = Path(folder)
                (folder / "SHA256SUMS").write_text(self.kSums)
                done = render(folder, folder / "out", repository=repository)
                self.assertEqual(done.stderr, f"manifests.py: --repository {repository!r} is not "
                                 "a GitHub repository's OWNER/NAME\n")
                self.assertNotEqual(done.returncode, 0)
                self.assertFalse((folder / "out").exists())

    def test_a_manifest_that_cannot_be_written_leaves_all_unwritten(self):
        # Each case: what lies in the way in OUT, and the one line; the formula comes first.
        cases = [
            ("bucket", "file", "bucket: File exists"),
            ("Formula/sealprint.rb", "folder", "Formula/sealprint.rb: Is a directory"),
            ("winget/example-owner.wareroll/1.2.3", "file", "1.2.3: File exists"),
        ]
        for obstacle, kind, message in cases:
            with self.subTest(obstacle), tempfile.TemporaryDirectory() as folder:
                folder = Path(folder)
                (folder / "SHA256SUMS").write_text(self.kSums)
                out = folder / "out"
                (out / obstacle).parent.mkdir(parents=True)
                if kind == "folder":
                    (out / obstacle).mkdir()
                else:
                    (out / obstacle).write_text("in the way\n")
                before = sorted(map(str, out.rglob("*")))
                done = render(folder, out, repository="example-owner/example-repo")
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(sorted(map(str, out.rglob("*"))), before)

    def test_only_the_formula_needs_only_the_tarball_and_takes_a_url_base(self):
        # As CI renders it on a Mac, against the package it made.
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "SHA256SUMS").write_text(f"{'c' * 64}  {self.kTarball}\n")
            done = render(folder, folder / "out", "--only", "formula",
                          "--url-base", "file:///tmp/dist/")
            self.assertEqual(done.returncode, 0, done.stderr)
            out = folder / "out"
            rendered = sorted(str(p.relative_to(out)) for p in out.rglob("*") if p.is_file())
            self.assertEqual(rendered, ["Formula/sealprint.rb"])
            self.assertIn(f'url "file:///tmp/dist/{self.kTarball}"',
                          (folder / "out/Formula/sealprint.rb").read_text())


class WingetIdentifier(unittest.TestCase):
    """The owner is the first segment of winget's identifier, which holds 32 characters; a GitHub
    owner may have 39. Each case: the owner's length, the manifests asked for, and whether
    manifests.py refuses them."""

    kSums = (f"{'a' * 64}  {RenderingErrors.kZip}\n"
             f"{'b' * 64}  {RenderingErrors.kTarball}\n")
    kCases = [
        (33, [], True),
        (39, [], True),
        (39, ["--only", "winget"], True),
        # Homebrew and Scoop name no publisher: only winget's manifests need the segment.
        (39, ["--only", "formula", "--only", "scoop"], False),
    ]

    def test_cases(self):
        for length, extra, refused in self.kCases:
            owner = "o" * length
            with self.subTest(length=length, extra=extra), tempfile.TemporaryDirectory() as folder:
                folder = Path(folder)
                (folder / "SHA256SUMS").write_text(self.kSums)
                done = render(folder, folder / "out", *extra, repository=f"{owner}/wareroll")
                if not refused:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    continue
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(done.stderr.splitlines(), [
                    f"manifests.py: winget's identifier {owner}.wareroll cannot be: the owner "
                    f"{owner} has {length} characters, and winget takes 32 a segment"])
                self.assertFalse((folder / "out").exists())

    def test_an_owner_of_32_characters_names_the_package(self):
        owner = "p" * 32
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "SHA256SUMS").write_text(self.kSums)
            done = render(folder, folder / "out", "--only", "winget",
                          repository=f"{owner}/wareroll")
            self.assertEqual(done.returncode, 0, done.stderr)
            manifest = yaml.safe_load(
                (folder / f"out/winget/{owner}.wareroll/1.2.3/{owner}.wareroll.yaml").read_text())
            self.assertEqual(manifest["PackageIdentifier"], f"{owner}.wareroll")
            self.assertEqual(schema_errors(kWingetSchemas["version"], manifest), [])


def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--repository", required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
