#!/usr/bin/env python3
"""Packs a folder into a .tar.gz or .zip whose bytes depend only on the files' content.

usage: archive.py OUTPUT FOLDER

Members come in sorted order with the time SOURCE_DATE_EPOCH, no owner, and mode 0755 for
folders and executables, 0644 for the rest, so that builds in different places and at different
times give the same archive. The same on Linux and macOS: their tar programs share no options
for any of this.
"""

import gzip
import os
import sys
import tarfile
import time
import zipfile

kZipEarliest = (1980, 1, 1, 0, 0, 0)


def members(folder):
    """(relative path, is folder) of everything below folder, parents first, sorted."""
    found = []
    for parent, folders, files in os.walk(folder):
        relative = os.path.relpath(parent, folder)
        for name in folders + files:
            path = name if relative == "." else relative + "/" + name
            found.append((path, name in folders))
    return sorted(found)


def mode_of(path, is_folder):
    return 0o755 if is_folder or os.access(path, os.X_OK) else 0o644


def write_tar_gz(output, folder, epoch):
    with open(output, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=epoch) as packed:
            with tarfile.open(fileobj=packed, mode="w", format=tarfile.USTAR_FORMAT) as tar:
                for path, is_folder in members(folder):
                    source = os.path.join(folder, path)
                    info = tarfile.TarInfo(path)
                    info.mtime = epoch
                    info.mode = mode_of(source, is_folder)
                    info.uid = info.gid = 0
                    info.uname = info.gname = ""
                    if is_folder:
                        info.type = tarfile.DIRTYPE
                        tar.addfile(info)
                    else:
                        info.size = os.path.getsize(source)
                        with open(source, "rb") as content:
                            tar.addfile(info, content)


def write_zip(output, folder, epoch):
    stamp = max(time.gmtime(epoch)[:6], kZipEarliest)
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as archive:
        for path, is_folder in members(folder):
            if is_folder:
                continue
            source = os.path.join(folder, path)
            info = zipfile.ZipInfo(path, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = (0o100000 | mode_of(source, False)) << 16
            with open(source, "rb") as content:
                archive.writestr(info, content.read())


def main(arguments):
    if len(arguments) != 2:
        sys.exit("usage: archive.py OUTPUT FOLDER")
    output, folder = arguments
    try:
        epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    except (KeyError, ValueError):
        sys.exit("archive.py: SOURCE_DATE_EPOCH must hold the members' time in seconds")
    if output.endswith(".tar.gz"):
        write_tar_gz(output, folder, epoch)
    elif output.endswith(".zip"):
        write_zip(output, folder, epoch)
    else:
        sys.exit(f"archive.py: {output}: neither .tar.gz nor .zip")


if __name__ == "__main__":
    main(sys.argv[1:])
