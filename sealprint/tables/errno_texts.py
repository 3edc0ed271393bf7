#!/usr/bin/env python3
"""Rewrites the reason texts of kReasons in sealprint/errno_text.cpp from macOS's strerror.

Run on a Mac (it needs cc): each row's constant is read through the system's <errno.h> and its
text through strerror, with the first letter made lower case unless the first word is an
abbreviation ("Operation not permitted" -> "operation not permitted", "RPC struct is bad" stays).
The rows themselves, their order and their #ifdef guards (for the constants other systems lack)
are kept as they are; the script then says which numbers from 1 up to the largest have no row.

usage: sealprint/tables/errno_texts.py
"""
import pathlib
import platform
import re
import subprocess
import sys
import tempfile

if platform.system() != "Darwin":
    sys.exit("the texts are macOS's: run this on macOS, where strerror gives them")

source = pathlib.Path(__file__).resolve().parent.parent / "errno_text.cpp"
text = source.read_text(encoding="utf-8")
row = re.compile(r'^(    \{)(E[A-Z0-9]+), "((?:[^"\\]|\\.)*)"(\},)$', re.M)
names = [match.group(2) for match in row.finditer(text)]

program = "#include <errno.h>\n#include <stdio.h>\n#include <string.h>\nint main(void) {\n"
for name in names:
    line = f'printf("{name}\\t%d\\t%s\\n", {name}, strerror({name}));'
    program += f"#ifdef {name}\n  {line}\n#endif\n"
program += "  return 0;\n}\n"
with tempfile.TemporaryDirectory() as folder:
    (pathlib.Path(folder) / "reasons.c").write_text(program)
    subprocess.run(["cc", "-o", f"{folder}/reasons", f"{folder}/reasons.c"], check=True)
    output = subprocess.run([f"{folder}/reasons"], check=True, capture_output=True, text=True)

numbers, reasons = {}, {}
for line in output.stdout.splitlines():
    name, number, reason = line.split("\t")
    if len(reason) > 1 and reason[0].isupper() and not reason[1].isupper():
        reason = reason[0].lower() + reason[1:]
    numbers[name], reasons[name] = int(number), reason

missing = [name for name in names if name not in reasons]
if missing:
    sys.exit(f"this system has no {', '.join(missing)}")
quoted = lambda reason: reason.replace("\\", "\\\\").replace('"', '\\"')
text = row.sub(lambda m: f'{m.group(1)}{m.group(2)}, "{quoted(reasons[m.group(2)])}"{m.group(4)}',
               text)
source.write_text(text, encoding="utf-8")
uncovered = sorted(set(range(1, max(numbers.values()) + 1)) - set(numbers.values()))
print(f"{source}: {len(names)} rows, numbers 1..{max(numbers.values())}"
      f"{'; no row for ' + ', '.join(map(str, uncovered)) if uncovered else ''}")
