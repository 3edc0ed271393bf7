#!/usr/bin/env python3
"""Holds the README and the manual page to the options that the program itself lists.

The options are read from the Flags lines of `sealprint --help` and of
`sealprint completion --help`, so a new option that the documents miss fails here.

README.md, its sealprint part:
- the option table names exactly the program's options;
- the Completion part names every option of the completion command but --help;
- each console example that runs sealprint with options alone (or nothing) shows
  the program's output byte for byte; there must be at least one.

sealprint.1, rendered by groff (or mandoc):
- the OPTIONS entries name exactly the program's options, each entry all names of
  one option, and each description begins with the option's help text;
- SYNOPSIS names every option, of the program and of the completion command;
- COMPLETION names every option of the completion command but --help.

usage: documentation_test.py SEALPRINT README.md sealprint.1
Exit status 77 (a skip) when neither groff nor mandoc is installed to read the page.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# "  -e, --exclude strings   Exclude paths ..." and "      --sorted            Sort ...".
FLAG_LINE = re.compile(
    r"^ +(?:-(?P<letter>\S), )?--(?P<name>[^\s=]+)(?: \S+)? {3,}(?P<help>\S.*)$")
# An option's name in prose: "-e", "--exclude", "--sorted=BOOL"; not "--" alone, nor "comma-separated".
OPTION_WORD = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
HELP_NAMES = {"-h", "--help"}


class Option:
    def __init__(self, names, help_text):
        self.names = names  # {"-e", "--exclude"}
        self.long_name = next(name for name in names if name.startswith("--"))
        self.help = help_text


def run(program, args, folder):
    result = subprocess.run([program, *args], cwd=folder, capture_output=True)
    return result.stdout + result.stderr


def listed_options(help_text, what):
    """The options of a help text's Flags block."""
    lines = help_text.split("\n")
    if "Flags:" not in lines:
        sys.exit(f"FAIL: no Flags block in the help of {what}")
    options = []
    for line in lines[lines.index("Flags:") + 1:]:
        match = FLAG_LINE.match(line)
        if not match:
            break
        names = {"--" + match["name"]} | ({"-" + match["letter"]} if match["letter"] else set())
        options.append(Option(names, match["help"]))
    if not options:
        sys.exit(f"FAIL: no option in the Flags block of {what}")
    return options


def option_words(text):
    return set(OPTION_WORD.findall(text))


def part(lines, heading):
    """The lines after a Markdown heading, up to the next heading of its level or above."""
    level = heading.split(" ", 1)[0]
    start = lines.index(heading) + 1
    fenced = False
    for end in range(start, len(lines)):
        fenced ^= lines[end].startswith("```")
        marks = lines[end].split(" ", 1)[0]
        if not fenced and marks and marks.strip("#") == "" and len(marks) <= len(level):
            return lines[start:end]
    return lines[start:]


def option_table(lines):
    """The first column of the table whose header begins with "| Option"."""
    start = next(index for index, line in enumerate(lines) if line.startswith("| Option"))
    cells = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        cells.append(line.split("|")[1])
    return cells


def console_examples(lines):
    """(arguments, expected output) of each sealprint command line in a console block."""
    examples, inside, current = [], False, None
    for line in lines:
        if line.startswith("```"):
            if current:
                examples.append(current)
            inside, current = line == "```console", None
        elif inside and line.startswith("$ "):
            if current:
                examples.append(current)
            words = shlex.split(line[2:])
            current = (words[1:], "") if words and words[0] == "sealprint" else None
        elif current:
            current = (current[0], current[1] + line + "\n")
    return examples


def check_readme(program, readme, options, completion_options, folder):
    failures = []
    lines = open(readme, encoding="utf-8").read().split("\n")
    sealprint_part = part(lines, "## sealprint")

    documented = set()
    for cell in option_table(sealprint_part):
        documented |= {OPTION_WORD.match(word)[1] for word in re.findall(r"`([^`]*)`", cell)
                       if OPTION_WORD.match(word)}
    listed = set().union(*(option.names for option in options))
    for name in sorted(listed - documented):
        failures.append(f"README.md: the option table lacks {name}")
    for name in sorted(documented - listed):
        failures.append(f"README.md: the option table names {name}, which sealprint --help lacks")

    completion_part = "\n".join(part(sealprint_part, "### Completion"))
    for option in completion_options:
        if not option.names & option_words(completion_part):
            failures.append(f"README.md: the Completion part does not name {option.long_name}")

    examples = [(args, expected) for args, expected in console_examples(sealprint_part)
                if all(arg.startswith("-") for arg in args)]
    if not examples:
        failures.append("README.md: no console example runs sealprint with options alone")
    for args, expected in examples:
        shown = shlex.join(["sealprint", *args])
        if run(program, args, folder).decode() != expected:
            failures.append(f"README.md: the output shown for '{shown}' is not the program's")
    return failures


def render(page):
    """The page as plain text, or None without a formatter."""
    if shutil.which("groff"):
        # -P-c: overstrikes for bold and underlining, which groff 1.23 would write as escape
        # sequences.
        command = ["groff", "-man", "-Tascii", "-P-c", "-rLL=1000n", page]
    elif shutil.which("mandoc"):
        command = ["mandoc", "-man", "-Tascii", "-Owidth=1000", page]
    else:
        return None
    text = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    # Without overstrikes for bold and underlined letters; one paragraph a line.
    return re.sub(r".\x08", "", text)


def sections(text):
    """Section name -> its lines (indented as rendered)."""
    result, name = {}, None
    for line in text.split("\n"):
        if line and not line[0].isspace():
            name = line.strip()
            result[name] = []
        elif name:
            result[name].append(line)
    return result


def indent(line):
    return len(line) - len(line.lstrip(" "))


def option_entries(lines):
    """(names in the tag, description) of each tagged paragraph whose tag begins with "-"."""
    entries = []
    tag_indent = min(indent(line) for line in lines if line.strip())
    for index, line in enumerate(lines):
        if indent(line) == tag_indent and line.lstrip().startswith("-"):
            description = []
            for following in lines[index + 1:]:
                if indent(following) <= tag_indent or not following.strip():
                    break
                description.append(following.strip())
            entries.append((option_words(line), " ".join(description)))
    return entries


def check_manual(text, options, completion_options):
    failures = []
    found = sections(text)
    for name in ("SYNOPSIS", "OPTIONS", "COMPLETION"):
        if name not in found:
            return [f"sealprint.1: no {name} section"]

    entries = option_entries(found["OPTIONS"])
    tagged = set().union(*(names for names, _ in entries)) if entries else set()
    listed = set().union(*(option.names for option in options))
    for name in sorted(tagged - listed):
        failures.append(
            f"sealprint.1: OPTIONS has an entry for {name}, which sealprint --help lacks")
    for option in options:
        entry = next((entry for entry in entries if option.long_name in entry[0]), None)
        if entry is None:
            failures.append(f"sealprint.1: OPTIONS has no entry for {option.long_name}")
        elif entry[0] != option.names:
            failures.append(f"sealprint.1: the entry for {option.long_name} names "
                            f"{', '.join(sorted(entry[0]))}, not {', '.join(sorted(option.names))}")
        elif not entry[1].startswith(option.help):
            failures.append(f"sealprint.1: the entry for {option.long_name} does not begin with "
                            f"its help text '{option.help}'")

    synopsis = option_words("\n".join(found["SYNOPSIS"]))
    for option in options + completion_options:
        if not option.names & synopsis:
            failures.append(f"sealprint.1: SYNOPSIS does not name {option.long_name}")
    completion = option_words("\n".join(found["COMPLETION"]))
    for option in completion_options:
        if not option.names & completion:
            failures.append(f"sealprint.1: COMPLETION does not name {option.long_name}")
    return failures


def main():
    if len(sys.argv) != 4:
        sys.exit("usage:" + __doc__.split("usage:", 1)[1].split("\n", 1)[0])
    program, readme, page = (os.path.abspath(path) for path in sys.argv[1:])
    with tempfile.TemporaryDirectory() as folder:
        options = listed_options(run(program, ["--help"], folder).decode(), "sealprint")
        completion_options = [
            option for option in listed_options(
                run(program, ["completion", "--help"], folder).decode(), "sealprint completion")
            if not option.names & HELP_NAMES
        ]
        failures = check_readme(program, readme, options, completion_options, folder)
    manual = render(page)
    if manual is not None:
        failures += check_manual(manual, options, completion_options)
    for failure in failures:
        print(f"FAIL {failure}")
    names = ", ".join(option.long_name for option in options + completion_options)
    if failures:
        sys.exit(1)
    if manual is None:
        print(f"ok   README.md documents {names}")
        print("SKIP: neither groff nor mandoc is installed, so sealprint.1 was not read")
        sys.exit(77)
    print(f"ok   README.md and sealprint.1 document {names}")


if __name__ == "__main__":
    main()
