#!/usr/bin/env python3
"""Fails on a Markdown table cell longer than 300 characters, or a line longer than 100.

A cell that long is a paragraph: it belongs in the text below the table, where it can be read
and wrapped. Lines are kept to 100 characters as the C++ is; a table row is exempt from that,
as a row cannot be wrapped. Code blocks are skipped.

usage: markdown_table_check.py FILE.md...
"""

import re
import sys

kLongestCell = 300
kLongestLine = 100
# A cell ends at a '|' that no backslash escapes.
CELL_BREAK = re.compile(r"(?<!\\)\|")


def failures(path):
    in_code = False
    for number, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        text = line.strip()
        if text.startswith("```"):
            in_code = not in_code
            continue
        if in_code:
            continue
        if not text.startswith("|"):
            if len(line) > kLongestLine:
                yield f"{path}:{number}: a line of {len(line)} characters (at most {kLongestLine})"
            continue
        for cell in CELL_BREAK.split(text.strip("|")):
            if len(cell.strip()) > kLongestCell:
                yield (f"{path}:{number}: a table cell of {len(cell.strip())} characters "
                       f"(at most {kLongestCell}): {cell.strip()[:60]}…")


def main():
    if len(sys.argv) < 2:
        sys.exit("usage:" + __doc__.split("usage:", 1)[1].split("\n", 1)[0])
    found = [failure for path in sys.argv[1:] for failure in failures(path)]
    for failure in found:
        print(failure)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
