#!/usr/bin/env python3
"""Writes the SPDX 2.3 JSON document of one release package, from facts of the build that made it.

usage: sbom.py --archive FILE --stage FOLDER --program PATH --build FOLDER
               --runtime {windows,linux,macos} --repository OWNER/NAME --output FILE

FOLDER is what scripts/archive.py packed into FILE; PATH is the program's member path. The
document describes the archive (its SHA-256 and every member's), the tagged source it was built
from, and each runtime library linked into the program (Debian's packages, asked of dpkg-query)
or that it loads (macOS's, asked of otool). Its time is SOURCE_DATE_EPOCH and nothing else in it
depends on where or when it is made, so two builds of one commit give the same bytes. A failure
is one line, with nothing written at FILE.
"""

import argparse
import hashlib
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

from release_inputs import repository as checked_repository, source_date_epoch

kGccRuntimeLicence = "GPL-3.0-or-later WITH GCC-exception-3.1"
# mingw-w64's runtime comes under a dozen licences, file by file, several of them not on the
# SPDX list: the document carries the notices shipped in the zip under this reference.
kMingwLicenceRef = "LicenseRef-mingw-w64"
kMingwNotices = Path(__file__).resolve().parent.parent / "packaging/licenses/mingw-w64.txt"

# Per package kind: (runtime, a library file of it that the compiler links, licence, linkage).
# The Debian package and its version come from the file, so that a different toolchain shows.
kDebianRuntimes = {
    "windows": [
        ("mingw-w64-runtime", "libmingw32.a", kMingwLicenceRef, "STATIC_LINK"),
        ("winpthreads", "libwinpthread.a", "MIT AND BSD-3-Clause", "STATIC_LINK"),
        ("libstdc++", "libstdc++.a", kGccRuntimeLicence, "STATIC_LINK"),
        ("libgcc", "libgcc.a", kGccRuntimeLicence, "STATIC_LINK"),
    ],
    "linux": [
        ("libcrypto", "libcrypto.a", "Apache-2.0", "STATIC_LINK"),
        ("libstdc++", "libstdc++.a", kGccRuntimeLicence, "STATIC_LINK"),
        ("libgcc", "libgcc.a", kGccRuntimeLicence, "STATIC_LINK"),
        ("glibc", "libc.so.6", "LGPL-2.1-or-later", "DYNAMIC_LINK"),
    ],
}
# The macOS libraries a program may load, by install name. libSystem's parts come under Apple's
# and many other licences, which Apple does not state for the built library.
kAppleLibraries = {
    "/usr/lib/libSystem.B.dylib": "NOASSERTION",
    "/usr/lib/libc++.1.dylib": "Apache-2.0 WITH LLVM-exception",
}
kAuthors = "the wareroll and sealprint authors"
# The times an SPDX date (YYYY-MM-DDThh:mm:ssZ) holds.
kDateRange = (0, 253402300799)
# A package's file name: TOOL-VERSION-PLATFORM and the archive's extension.
kArchiveName = re.compile(r"([a-z]+)-([0-9]+\.[0-9]+\.[0-9]+)-[a-z0-9_-]+(?:\.tar\.gz|\.zip)")
kLicence = Path(__file__).resolve().parent.parent / "LICENSE"


class Failure(Exception):
    pass


def run(*command):
    try:
        return subprocess.run(command, check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise Failure(f"{' '.join(map(str, command))}: {getattr(error, 'stderr', '') or error}") \
            from error


def digests(path):
    sha1, sha256 = hashlib.sha1(), hashlib.sha256()
    with open(path, "rb") as content:
        for block in iter(lambda: content.read(1 << 16), b""):
            sha1.update(block)
            sha256.update(block)
    return sha1.hexdigest(), sha256.hexdigest()


class SpdxIds:
    """The document's SPDXIDs, one for each element and each different: an ID holds only letters,
    digits, "." and "-", so that "a b", "a+b" and "a-b" would otherwise share one. The first
    element asked for keeps the plain form, each later one that meets it takes the first free
    "-2", "-3"...: the same elements asked for in the same order get the same IDs."""

    def __init__(self):
        self.given = {}

    def __call__(self, kind, text):
        if (kind, text) not in self.given:
            plain = f"SPDXRef-{kind}-" + re.sub(r"[^A-Za-z0-9.]+", "-", text).strip("-")
            taken = set(self.given.values())
            found, number = plain, 1
            while found in taken:
                number += 1
                found = f"{plain}-{number}"
            self.given[kind, text] = found
        return self.given[kind, text]


def build_compiler(build):
    """The C++ compiler that configured the build folder (a toolchain file sets it uncached)."""
    for found in sorted((Path(build) / "CMakeFiles").glob("*/CMakeCXXCompiler.cmake")):
        match = re.search(r'^set\(CMAKE_CXX_COMPILER "([^"]+)"\)$', found.read_text(), re.M)
        if match:
            return match.group(1)
    raise Failure(f"{build} names no C++ compiler")


def debian_package(path):
    """(package, version, architecture) of the Debian package holding path."""
    real = os.path.realpath(path)
    # With merged /usr, dpkg knows some files by their /lib path.
    for candidate in (real, re.sub(r"^/usr(?=/lib)", "", real)):
        try:
            found = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        except OSError as error:
            raise Failure(f"dpkg-query: {error.strerror}") from error
        if found.returncode == 0:
            # "package[:architecture][, other]: path"
            package = found.stdout.split(": ", 1)[0].split(", ")[0].split(":")[0]
            version, architecture = run(
                "dpkg-query", "-W", "-f=${Version} ${Architecture}", package).split()
            return package, version, architecture
    raise Failure(f"no Debian package holds {real}")


def debian_runtimes(kind, compiler):
    runtimes = []
    for name, library, licence, linkage in kDebianRuntimes[kind]:
        path = run(compiler, f"-print-file-name={library}").strip()
        if not os.path.isabs(path):
            raise Failure(f"{compiler} finds no {library}")
        package, version, architecture = debian_package(path)
        runtimes.append({
            "name": name,
            "versionInfo": version,
            "supplier": "Organization: Debian",
            "licenseDeclared": licence,
            "comment": f"{library} of the Debian package {package}",
            "externalRefs": [{
                "referenceCategory": "PACKAGE-MANAGER",
                "referenceType": "purl",
                "referenceLocator": f"pkg:deb/debian/{package}@{version}?arch={architecture}",
            }],
            "linkage": linkage,
        })
    return runtimes


def apple_runtimes(program):
    runtimes = []
    # The first line names the program; each other one a library and its versions.
    for line in run("otool", "-L", program).splitlines()[1:]:
        found = re.match(r"\s*(\S+) \(compatibility version [^,]+, current version ([^)]+)\)", line)
        if not found:
            raise Failure(f"otool -L {program}: cannot read: {line}")
        library, version = found.groups()
        if library not in kAppleLibraries:
            raise Failure(f"{program} loads {library}: give its licence in sbom.py")
        runtimes.append({
            "name": os.path.basename(library),
            "versionInfo": version,
            "supplier": "Organization: Apple Inc.",
            "licenseDeclared": kAppleLibraries[library],
            "comment": f"{library}, part of macOS and not shipped in the package",
            "linkage": "DYNAMIC_LINK",
        })
    return runtimes


def copyright_line():
    for line in kLicence.read_text().splitlines():
        if line.startswith("Copyright"):
            return line
    raise Failure(f"{kLicence} holds no copyright line")


def document(arguments, epoch):
    archive = Path(arguments.archive)
    named = kArchiveName.fullmatch(archive.name)
    if not named:
        raise Failure(f"{archive}: not a package's name, TOOL-VERSION-PLATFORM.tar.gz or .zip")
    tool, version = named.groups()
    stem = archive.name.removesuffix(".tar.gz").removesuffix(".zip")
    repository = arguments.repository
    assets = f"https://github.com/{repository}/releases/download/v{version}"
    spdx_id = SpdxIds()

    files, relationships, sha1s = [], [], []
    for path in sorted(p for p in Path(arguments.stage).rglob("*") if p.is_file()):
        member = path.relative_to(arguments.stage).as_posix()
        sha1, sha256 = digests(path)
        sha1s.append(sha1)
        entry = {
            "SPDXID": spdx_id("File", member),
            "fileName": "./" + member,
            "checksums": [{"algorithm": "SHA1", "checksumValue": sha1},
                          {"algorithm": "SHA256", "checksumValue": sha256}],
            "licenseConcluded": "NOASSERTION",
            "copyrightText": "NOASSERTION",
        }
        if member == arguments.program:
            entry["fileTypes"] = ["BINARY"]
        files.append(entry)
    program_id = spdx_id("File", arguments.program)
    if program_id not in {entry["SPDXID"] for entry in files}:
        raise Failure(f"{arguments.stage} holds no {arguments.program}")

    package_id = spdx_id("Package", stem)
    source_id = spdx_id("Package", f"{tool}-source")
    packages = [{
        "SPDXID": package_id,
        "name": tool,
        "versionInfo": version,
        "packageFileName": archive.name,
        "supplier": f"Organization: {kAuthors}",
        "downloadLocation": f"{assets}/{archive.name}",
        "primaryPackagePurpose": "ARCHIVE",
        "checksums": [{"algorithm": "SHA256", "checksumValue": digests(archive)[1]}],
        "filesAnalyzed": True,
        "packageVerificationCode": {
            # SPDX's verification code: the SHA-1 of the files' sorted SHA-1s.
            "packageVerificationCodeValue":
                hashlib.sha1("".join(sorted(sha1s)).encode()).hexdigest()
        },
        "hasFiles": [entry["SPDXID"] for entry in files],
        "licenseDeclared": "MIT",
        "licenseConcluded": "NOASSERTION",
        "copyrightText": copyright_line(),
    }, {
        "SPDXID": source_id,
        "name": f"{tool}-source",
        "versionInfo": version,
        "supplier": f"Organization: {kAuthors}",
        "downloadLocation": f"git+https://github.com/{repository}@refs/tags/v{version}",
        "primaryPackagePurpose": "SOURCE",
        "filesAnalyzed": False,
        "licenseDeclared": "MIT",
        "licenseConcluded": "NOASSERTION",
        "copyrightText": "NOASSERTION",
    }]
    relationships += [
        {"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
         "relatedSpdxElement": package_id},
        {"spdxElementId": package_id, "relationshipType": "GENERATED_FROM",
         "relatedSpdxElement": source_id},
    ]

    if arguments.runtime == "macos":
        runtimes = apple_runtimes(Path(arguments.stage) / arguments.program)
    else:
        runtimes = debian_runtimes(arguments.runtime, build_compiler(arguments.build))
    for runtime in runtimes:
        linkage = runtime.pop("linkage")
        runtime_id = spdx_id("Package", runtime["name"])
        packages.append({
            "SPDXID": runtime_id,
            **runtime,
            "downloadLocation": "NOASSERTION",
            "primaryPackagePurpose": "LIBRARY",
            "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION",
            "copyrightText": "NOASSERTION",
        })
        relationships.append({"spdxElementId": program_id, "relationshipType": linkage,
                              "relatedSpdxElement": runtime_id})

    result = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": stem,
        # Unique to this package of this release, and the same for every build of it.
        "documentNamespace": f"{assets}/{stem}.spdx.json",
        "creationInfo": {
            "created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
            "creators": ["Tool: scripts/sbom.py", f"Organization: {kAuthors}"],
        },
        "packages": packages,
        "files": files,
        "relationships": relationships,
    }
    if any(kMingwLicenceRef in package["licenseDeclared"] for package in packages):
        result["hasExtractedLicensingInfos"] = [{
            "licenseId": kMingwLicenceRef,
            "name": "mingw-w64 runtime notices",
            "extractedText": kMingwNotices.read_text(),
        }]
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("archive", "stage", "program", "build", "repository", "output"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--runtime", required=True, choices=["windows", "linux", "macos"])
    arguments = parser.parse_args()
    # Written beside and renamed into place, so that a failure leaves nothing at the output.
    partial = arguments.output + ".partial"
    try:
        checked_repository(arguments.repository)
        epoch = source_date_epoch(os.environ.get("SOURCE_DATE_EPOCH"), *kDateRange,
                                  "an SPDX date")
        text = json.dumps(document(arguments, epoch), indent=2, ensure_ascii=False) + "\n"
        Path(partial).write_text(text)
        os.replace(partial, arguments.output)
    except (ValueError, Failure, OSError) as failure:
        if isinstance(failure, OSError):
            failure = f"{failure.filename or ''}: {failure.strerror}".removeprefix(": ")
            if os.path.lexists(partial) and not os.path.isdir(partial):
                os.remove(partial)
        sys.exit(f"sbom.py: {failure}")


if __name__ == "__main__":
    main()
