#!/usr/bin/env python3
"""Writes sealprint/tables/printable_ranges.inc, error_quoting.cpp's kPrintableRanges, from the
Unicode Character Database.

Printable: the general categories L (letters), M (marks), N (numbers), P (punctuation) and
S (symbols), and the ASCII space; every other space, control, format, surrogate, private-use and
unassigned code point is escaped.

usage: sealprint/tables/printable_ranges.py [--check] [UnicodeData.txt]
  (default /usr/share/unicode/UnicodeData.txt, Debian's unicode-data package; the version is read
  from the ReadMe.txt beside it)
Writes the whole file and prints the Unicode version it read. With --check it writes nothing and
exits 0 when the file is what it would write, 1 when it is not, and 77 (a skip) when the data are
missing or of another Unicode version than the file's.
"""
import pathlib
import re
import sys

kPrintableCategories = ("L", "M", "N", "P", "S")
kPerRow = 4
kSkipped = 77

arguments = sys.argv[1:]
checking = "--check" in arguments
arguments = [argument for argument in arguments if argument != "--check"]
if len(arguments) > 1:
    sys.exit("usage:" + __doc__.split("usage:", 1)[1].split("\n", 1)[0])
data = pathlib.Path(arguments[0] if arguments else "/usr/share/unicode/UnicodeData.txt")
target = pathlib.Path(__file__).resolve().parent / "printable_ranges.inc"


def unicode_version(text):
    found = re.search(r"Version (\d+\.\d+\.\d+)", text)
    return found.group(1) if found else None


readme = data.with_name("ReadMe.txt")
version = unicode_version(readme.read_text(encoding="utf-8")) if readme.exists() else None
if checking:
    kept = target.read_text(encoding="utf-8")
    kept_version = re.search(r"Unicode (\d+\.\d+\.\d+)", kept)
    if not data.exists() or version is None:
        print(f"SKIP: no {data} with a ReadMe.txt that names its version")
        sys.exit(kSkipped)
    if kept_version is None or kept_version.group(1) != version:
        print(f"SKIP: {data} is Unicode {version}, {target.name} another version")
        sys.exit(kSkipped)

printable = {0x20}
first = None  # the "<..., First>" line of a range written as two lines
for line in data.read_text(encoding="utf-8").splitlines():
    fields = line.split(";")
    code, name, category = int(fields[0], 16), fields[1], fields[2]
    if name.endswith(", First>"):
        first = code
        continue
    start = first if name.endswith(", Last>") else code
    first = None
    if category.startswith(kPrintableCategories):
        printable.update(range(start, code + 1))

ranges = []
for code in sorted(printable):
    if ranges and ranges[-1][1] == code - 1:
        ranges[-1][1] = code
    else:
        ranges.append([code, code])

entries = [f"{{0x{low:X}, 0x{high:X}}}," for low, high in ranges]
width = max(len(entry) for entry in entries)
rows = [" ".join(entry.ljust(width) for entry in entries[i:i + kPerRow]).rstrip()
        for i in range(0, len(entries), kPerRow)]
source = f"Unicode {version}" if version else "a Unicode version that its ReadMe.txt did not name"
text = (
    "// Printable code points: letters, marks, numbers, punctuation and symbols, and the ASCII\n"
    "// space; every other space, control, format, private-use or unassigned code point is\n"
    f"// escaped. Written by printable_ranges.py beside it from UnicodeData.txt of {source}:\n"
    "// run it again rather than edit this file. Read by error_quoting.cpp, inside its namespace.\n"
    "constexpr CodePointRange kPrintableRanges[] = {\n"
    + "".join(f"    {row}\n" for row in rows)
    + "};\n"
)

if checking:
    if text != kept:
        print(f"FAIL: {target} is not what tables/printable_ranges.py writes from {data}")
        sys.exit(1)
    print(f"ok   {target.name}: the {len(ranges)} ranges of Unicode {version}")
    sys.exit(0)
target.write_text(text, encoding="utf-8")
print(f"{target}: {len(ranges)} ranges from {data} ({source})")
