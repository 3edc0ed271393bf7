#!/usr/bin/env python3
"""Writes the package managers' manifests of a release from its SHA256SUMS.

usage: manifests.py --dist DIR --repository OWNER/NAME --out OUT
                    [--url-base URL] [--only {formula,scoop,winget}]...

DIR holds the release's SHA256SUMS; the version is the one its package names carry. It writes
    OUT/Formula/sealprint.rb                    Homebrew formula of the macOS arm64 tarball
    OUT/bucket/wareroll.json                    Scoop manifest of the Windows zip
    OUT/winget/OWNER.wareroll/VERSION/*.yaml    winget's version, installer and locale manifests
each pointing at the release's asset, https://github.com/OWNER/NAME/releases/download/vVERSION/
FILE, or URL-BASE/FILE with --url-base (a file:// folder, to install a package not yet
released; Homebrew reads the version only from a URL that holds a release's path,
github.com/OWNER/NAME/releases/download/vVERSION/). --only writes only the manifests named (each
needs only its own package). An OWNER longer than a winget identifier's 32-character segment
is refused when winget's manifests are asked for. Nothing is written unless all of them can be:
a failure is one line.
"""

import argparse
import errno
import json
import os
import re
import sys
from pathlib import Path

from release_inputs import repository as checked_repository

kWindowsPlatform = "windows-x86_64"
kMacPlatform = "macos-arm64"
kWingetSchemaVersion = "1.28.0"
kWingetLocale = "en-US"
# winget's most characters in one dot-separated segment of a PackageIdentifier; a GitHub owner,
# the first segment, may have 39.
kWingetSegmentLength = 32
kManifests = ("formula", "scoop", "winget")
kWarerollSummary = "Lists the software installed on a Windows machine as one JSON report"
kWarerollDescription = (
    "wareroll runs winget, choco, scoop, nuget and two PowerShell queries one after another and "
    "prints every package they list as one JSON array on standard output."
)
kSealprintSummary = "Print the SHA-256 digest of a file"
kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
kShellTable = Path(__file__).resolve().parent.parent / "sealprint/completions/shells.tsv"
# What --url-base may be: an https:// or file:// URL of a folder, in the characters that a path
# holds unescaped, which leave no quote, backslash, "#" or blank for a manifest to read apart.
kUrlBase = re.compile(r"(https|file)://[A-Za-z0-9._~%/:@+=,-]+")


def completion_installs():
    """(Homebrew's folder, member) of each shell's completion file, from the table of shells
    (its header says what each column means; the build checks it)."""
    installs = []
    for line in kShellTable.read_text().splitlines():
        if line and not line.startswith("#"):
            _, _, _, installed, folder, homebrew, *_ = line.split("\t")
            if installed != "-":
                installs.append((homebrew, f"share/{folder}/{installed}"))
    return tuple(installs)


# What the formula installs, below the tarball's one folder: (Homebrew's folder, member). The
# test checks each against a package that scripts/package.sh made.
kFormulaInstalls = (
    ("bin", "bin/sealprint"),
    ("man1", "share/man/man1/sealprint.1"),
) + completion_installs()


class Failure(Exception):
    pass


def read_sums(dist):
    """{file name: sha256} of DIR/SHA256SUMS."""
    path = Path(dist) / "SHA256SUMS"
    try:
        text = path.read_text()
    except OSError as error:
        raise Failure(f"cannot read {path}: {error.strerror}") from error
    sums = {}
    for number, line in enumerate(text.splitlines(), 1):
        found = re.fullmatch(r"([0-9a-f]{64}) [ *](\S+)", line)
        if not found:
            raise Failure(f"{path}:{number}: not a sha256sum line: {line!r}")
        digest, name = found.groups()
        if sums.setdefault(name, digest) != digest:
            raise Failure(f"{path}:{number}: a second digest of {name}, which an earlier line "
                          "gives another")
    return sums


def find_package(sums, tool, platform, extension):
    """(version, file name, sha256) of the one package of tool for platform."""
    pattern = re.compile(rf"{tool}-([0-9]+\.[0-9]+\.[0-9]+)-{platform}\.{re.escape(extension)}")
    found = [(m.group(1), name) for name in sums if (m := pattern.fullmatch(name))]
    if len(found) != 1:
        names = ", ".join(name for _, name in found) or "none"
        wanted = f"{tool}-VERSION-{platform}.{extension}"
        raise Failure(f"SHA256SUMS must list one {wanted}, not: {names}")
    version, name = found[0]
    return version, name, sums[name]


def ruby_string(text):
    # A double-quoted Ruby string, which reads a backslash's escape and "#{", "#$" and "#@" as
    # code: the texts are checked before they get here, and this refuses what would slip past.
    if re.search(r'["\\#]|[^ -~]', text):
        raise Failure(f"{text!r} cannot be a Ruby string of the formula")
    return f'"{text}"'


def formula(repository, url, sha256):
    """The formula's text. Written by hand: no Python library writes Ruby."""
    installs = "\n".join(f"    {folder}.install {ruby_string(member)}"
                         for folder, member in kFormulaInstalls)
    return f"""class Sealprint < Formula
  desc {ruby_string(kSealprintSummary)}
  homepage {ruby_string(f"https://github.com/{repository}")}
  url {ruby_string(url)}
  sha256 {ruby_string(sha256)}
  license "MIT"

  depends_on arch: :arm64
  depends_on macos: :sonoma

  def install
{installs}
  end

  test do
    (testpath/"abc.txt").write "abc"
    digest = "{kAbcDigest}"
    assert_equal digest, shell_output("#{{bin}}/sealprint abc.txt").strip
    assert_match "does not exist", shell_output("#{{bin}}/sealprint missing.txt 2>&1", 1)
  end
end
"""


def scoop(repository, version, url, sha256):
    releases = f"https://github.com/{repository}/releases/download"
    return {
        "version": version,
        "description": kWarerollSummary,
        "homepage": f"https://github.com/{repository}",
        "license": "MIT",
        "architecture": {"64bit": {"url": url, "hash": sha256}},
        "bin": "wareroll.exe",
        "checkver": {"github": f"https://github.com/{repository}"},
        "autoupdate": {
            "architecture": {
                "64bit": {
                    "url": f"{releases}/v$version/wareroll-$version-{kWindowsPlatform}.zip",
                    "hash": {"url": "$baseurl/SHA256SUMS", "regex": "$sha256\\s+\\*?$basename"},
                }
            }
        },
    }


def winget(repository, version, url, sha256):
    """(package identifier, {file name: (manifest type, manifest)}) of winget's three manifests."""
    owner = repository.split("/")[0]
    identifier = f"{owner}.wareroll"
    if len(owner) > kWingetSegmentLength:
        # Any shortening would name a publisher who is not the owner, and could be another's.
        raise Failure(f"winget's identifier {identifier} cannot be: the owner {owner} has "
                      f"{len(owner)} characters, and winget takes {kWingetSegmentLength} "
                      "a segment")
    common = {"PackageIdentifier": identifier, "PackageVersion": version}
    home = f"https://github.com/{repository}"
    return identifier, {
        f"{identifier}.yaml": ("version", {
            **common,
            "DefaultLocale": kWingetLocale,
        }),
        f"{identifier}.installer.yaml": ("installer", {
            **common,
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [
                {"RelativeFilePath": "wareroll.exe", "PortableCommandAlias": "wareroll"}
            ],
            "Installers": [
                {"Architecture": "x64", "InstallerUrl": url, "InstallerSha256": sha256.upper()}
            ],
        }),
        f"{identifier}.locale.{kWingetLocale}.yaml": ("defaultLocale", {
            **common,
            "PackageLocale": kWingetLocale,
            "Publisher": owner,
            "PublisherUrl": f"https://github.com/{owner}",
            "PackageName": "wareroll",
            "PackageUrl": home,
            "License": "MIT",
            "LicenseUrl": f"{home}/blob/v{version}/LICENSE",
            "ShortDescription": kWarerollSummary,
            "Description": kWarerollDescription,
            "Moniker": "wareroll",
            "Tags": ["inventory", "software", "json"],
            "ReleaseNotesUrl": f"{home}/releases/tag/v{version}",
        }),
    }


def winget_text(kind, manifest):
    import yaml  # only winget's manifests need it, so a Mac renders the formula without PyYAML

    body = yaml.safe_dump(
        {**manifest, "ManifestType": kind, "ManifestVersion": kWingetSchemaVersion},
        sort_keys=False, allow_unicode=True, width=1000)
    # The language server's schema line that winget's own tools write first.
    schema = f"https://aka.ms/winget-manifest.{kind}.{kWingetSchemaVersion}.schema.json"
    return f"# yaml-language-server: $schema={schema}\n{body}"


def write_all(out, texts):
    """Writes {path below out: text}, each beside its place first and then renamed into place,
    so that what can fail (a file where a folder goes, a folder where a file goes, no room) fails
    before any is replaced; what fails takes back what it wrote and the folders it made."""
    made, partials, replaced = [], [], []
    try:
        for relative, text in texts.items():
            path = Path(out) / relative
            for folder in reversed((path.parent, *path.parent.parents)):
                if not folder.is_dir():
                    folder.mkdir()
                    made.append(folder)
            if path.is_dir():
                raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), str(path))
            partial = path.with_name(path.name + ".partial")
            partials.append(partial)
            partial.write_text(text)
        for partial in partials:
            target = partial.with_name(partial.name.removesuffix(".partial"))
            os.replace(partial, target)
            replaced.append(target)
    except OSError as error:
        for partial in partials:
            if partial.is_file():
                partial.unlink()
        for folder in reversed(made):
            try:
                folder.rmdir()
            except OSError:
                pass  # it holds a file renamed into place before the failure
        # A rename that fails once others are done (the checks above make it rare) cannot take
        # them back: the message says which are new.
        written = ("nothing is written" if not replaced else
                   "written before it: " + ", ".join(str(path) for path in replaced))
        raise Failure(f"{error.filename}: {error.strerror}; {written}") from error


def render(dist, repository, out, url_base, only):
    try:
        checked_repository(repository)
    except ValueError as refusal:
        raise Failure(refusal) from None
    if url_base is not None and not kUrlBase.fullmatch(url_base):
        raise Failure(f"--url-base {url_base!r} is not an https:// or file:// URL of a folder in "
                      "letters, digits and . _ ~ % / : @ + = , - (any other %-escaped)")
    sums = read_sums(dist)
    packages = {}
    if "formula" in only:
        packages["formula"] = find_package(sums, "sealprint", kMacPlatform, "tar.gz")
    if "scoop" in only or "winget" in only:
        packages["wareroll"] = find_package(sums, "wareroll", kWindowsPlatform, "zip")
    versions = {version for version, _, _ in packages.values()}
    if len(versions) != 1:
        raise Failure(f"the packages are of different versions: {', '.join(sorted(versions))}")
    version = versions.pop()
    base = (url_base or f"https://github.com/{repository}/releases/download/v{version}").rstrip("/")

    # Every text first, so that a manifest that cannot be written leaves none written.
    texts = {}
    if "formula" in only:
        _, name, sha256 = packages["formula"]
        texts["Formula/sealprint.rb"] = formula(repository, f"{base}/{name}", sha256)
    if "scoop" in only or "winget" in only:
        _, name, sha256 = packages["wareroll"]
        url = f"{base}/{name}"
    if "scoop" in only:
        manifest = scoop(repository, version, url, sha256)
        texts["bucket/wareroll.json"] = json.dumps(manifest, indent=4) + "\n"
    if "winget" in only:
        identifier, manifests = winget(repository, version, url, sha256)
        for file_name, (kind, manifest) in manifests.items():
            texts[f"winget/{identifier}/{version}/{file_name}"] = winget_text(kind, manifest)
    write_all(out, texts)
    for relative in texts:
        print(Path(out) / relative)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--repository", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--url-base")
    parser.add_argument("--only", action="append", choices=kManifests)
    arguments = parser.parse_args()
    try:
        render(arguments.dist, arguments.repository, arguments.out, arguments.url_base,
               set(arguments.only or kManifests))
    except Failure as failure:
        sys.exit(f"manifests.py: {failure}")


if __name__ == "__main__":
    main()
