#!/usr/bin/env python3
"""Packs a folder into a .tar.gz or .zip whose bytes depend only on the files' content.

usage: archive.py OUTPUT FOLDER

Members come in sorted order with the time SOURCE_DATE_EPOCH, no owner, and mode 0755 for
folders and executables, 0644 for the rest, so that builds in different places and at different
times give the same archive. The same on Linux and macOS: their tar programs share no options
for any of this.

It packs files and folders only, and refuses with one line anything else it finds (a symbolic
link, a FIFO, a socket, a device) and a time the format cannot hold, rather than pack something
other than what lies there. The archive is written beside OUTPUT and renamed into place once
complete: after a failure nothing is left at OUTPUT, not even what an earlier run left there.
"""

import calendar
import gzip
import os
import stat
import sys
import tarfile
import time
import zipfile

from release_inputs import source_date_epoch

# What an archive member cannot be, by the test of its lstat mode. A link is refused rather than
# followed or stored: a zip's link member is a small text file on Windows, and a link to a folder
# followed could lead anywhere, the archive being written included.
kRefusedKinds = (
    (stat.S_ISLNK, "a symbolic link"),
    (stat.S_ISFIFO, "a FIFO"),
    (stat.S_ISSOCK, "a socket"),
    (stat.S_ISCHR, "a character device"),
    (stat.S_ISBLK, "a block device"),
)

# The member times each format holds, in seconds since 1970: gzip's header keeps 32 bits without
# a sign, a zip's MS-DOS date runs from 1980 to 2107.
kEpochRanges = {
    ".tar.gz": (0, 2**32 - 1),
    ".zip": (calendar.timegm((1980, 1, 1, 0, 0, 0)), calendar.timegm((2107, 12, 31, 23, 59, 59))),
}


class Refusal(Exception):
    pass


def members(folder):
    """(relative path, is folder) of everything below folder, parents first, sorted."""

    def unreadable(error):
        raise error

    found = []
    for parent, folders, files in os.walk(folder, onerror=unreadable):
        relative = os.path.relpath(parent, folder)
        for name in folders + files:
            path = name if relative == "." else relative + "/" + name
            mode = os.lstat(os.path.join(parent, name)).st_mode
            for is_kind, kind in kRefusedKinds:
                if is_kind(mode):
                    raise Refusal(f"{os.path.join(parent, name)}: {kind}; only files and folders "
                                  "are packed")
            found.append((path, stat.S_ISDIR(mode)))
    return sorted(found)


def mode_of(path, is_folder):
    return 0o755 if is_folder or os.access(path, os.X_OK) else 0o644


def write_tar_gz(output, folder, found, epoch):
    with open(output, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=epoch) as packed:
            # POSIX's pax format: a name too long for ustar's fields gets an extended header, and
            # every other member is written as ustar writes it.
            with tarfile.open(fileobj=packed, mode="w", format=tarfile.PAX_FORMAT) as tar:
                for path, is_folder in found:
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


def write_zip(output, folder, found, epoch):
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as archive:
        for path, is_folder in found:
            if is_folder:
                continue
            source = os.path.join(folder, path)
            info = zipfile.ZipInfo(path, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = (0o100000 | mode_of(source, False)) << 16
            with open(source, "rb") as content:
                archive.writestr(info, content.read())


kWriters = {".tar.gz": write_tar_gz, ".zip": write_zip}


def epoch_in_range(text, extension):
    try:
        return source_date_epoch(text, *kEpochRanges[extension], f"a {extension}")
    except ValueError as refusal:
        raise Refusal(refusal) from None


def pack(output, folder, epoch_text):
    """Writes the archive, or raises Refusal or OSError with nothing left at output."""
    extension = next((e for e in kWriters if output.endswith(e)), None)
    if extension is None:
        raise Refusal(f"{output}: neither .tar.gz nor .zip")
    partial = output + ".partial"
    try:
        epoch = epoch_in_range(epoch_text, extension)
        if not os.path.isdir(folder):
            raise Refusal(f"{folder}: no such folder")
        found = members(folder)
        kWriters[extension](partial, folder, found, epoch)
        os.replace(partial, output)
    except (Refusal, OSError):
        # What an earlier run left there would pass for this one's archive.
        for path in (partial, output):
            if os.path.lexists(path) and not os.path.isdir(path):
                os.remove(path)
        raise


def main(arguments):
    if len(arguments) != 2:
        sys.exit("usage: archive.py OUTPUT FOLDER")
    output, folder = arguments
    try:
        pack(output, folder, os.environ.get("SOURCE_DATE_EPOCH"))
    except (Refusal, OSError) as failure:
        if isinstance(failure, OSError) and failure.filename:
            failure = f"{failure.filename}: {failure.strerror}"
        sys.exit(f"archive.py: {failure}")


if __name__ == "__main__":
    main(sys.argv[1:])
