#!/usr/bin/env python3
"""Rewrites kPrintableRanges in sealprint/quoting.cpp from the Unicode Character Database.

Printable: the general categories L (letters), M (marks), N (numbers), P (punctuation) and
S (symbols), and the ASCII space; every other space, control, format, surrogate, private-use and
unassigned code point is escaped.

usage: sealprint/tables/printable_ranges.py [UnicodeData.txt]
  (default /usr/share/unicode/UnicodeData.txt, Debian's unicode-data package; the table in the
  source came from Unicode 15.0.0, unicode-data 15.0.0-1)
Prints the Unicode version it read; the file's other lines are left as they are.
"""
import pathlib
import re
import sys

data = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt")
source = pathlib.Path(__file__).resolve().parent.parent / "quoting.cpp"
kPrintableCategories = ("L", "M", "N", "P", "S")
kPerRow = 4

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
table = "".join(f"    {row}\n" for row in rows)

text = source.read_text(encoding="utf-8")
pattern = re.compile(r"(constexpr CodePointRange kPrintableRanges\[\] = \{\n).*?(\};\n)", re.S)
if not pattern.search(text):
    sys.exit(f"no kPrintableRanges table in {source}")
source.write_text(pattern.sub(lambda m: m.group(1) + table + m.group(2), text, count=1),
                  encoding="utf-8")

readme = data.with_name("ReadMe.txt")
version = re.search(r"Version (\d+\.\d+\.\d+)", readme.read_text()) if readme.exists() else None
print(f"{source}: {len(ranges)} ranges from {data}"
      f"{' (Unicode ' + version.group(1) + ')' if version else ''}")
