#!/usr/bin/env python3
"""Holds the README, the manual page and the package's README to the program itself.

The options are read from the Flags lines of `sealprint --help` and of
`sealprint completion --help`, so a new option that the documents miss fails here.
The digest line's form ("64 lowercase hexadecimal digits") is read from what the program
prints for a file, alone and with each option that takes no value, so that an option that
prints another form, or a changed form, fails here until every document describes it.

README.md, its At work part: the zsh listing of the options names exactly the program's
options, each with its help text.

README.md, its sealprint part:
- the option table names exactly the program's options;
- the Completion part names every option of the completion command but --help;
- each console example ("$ " lines) shows, below each command, what it prints, standard
  output and error as one stream, byte for byte: the commands of a block run one after another
  in one shell, in an empty folder but for EXAMPLE_FILES (the files the examples name but do
  not make), with sealprint on PATH; there must be at least one that runs sealprint.

sealprint/doc/sealprint.1.in, the manual page's template, rendered by groff (or mandoc):
- the OPTIONS entries name exactly the program's options, each entry all names of
  one option, and each description begins with the option's help text;
- SYNOPSIS names every option, of the program and of the completion command;
- COMPLETION names every option of the completion command but --help.

packaging/sealprint/README.txt: every option its first paragraph names is one of the program's.

Each of the three describes every form of the digest line that the program prints, in the
words "N lowercase (or uppercase) hexadecimal digits", and no other form.

The Homebrew formula that scripts/manifests.py (found beside README.md) writes: its `test do`
block, run against the program as `brew test` runs it (the files it writes, each `shell_output`
command in bash with the exit status it expects, and what `assert_equal` and `assert_match` want
of the output), so that a changed error text or digest line fails here and not first in the
macOS CI job.

usage: documentation_test.py SEALPRINT README.md sealprint/doc/sealprint.1.in packaging/sealprint/README.txt
Exit status 77 (a skip) when neither groff nor mandoc is installed to read the page.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# "  -e, --exclude strings   Exclude paths ..." and "      --sorted            Sort ...".
FLAG_LINE = re.compile(
    r"^ +(?:-(?P<letter>\S), )?--(?P<name>[^\s=]+)(?: (?P<value>\S+))? {3,}(?P<help>\S.*)$")
# An option's name in prose: "-e", "--exclude", "--sorted=BOOL"; not "--" alone, nor "comma-separated".
OPTION_WORD = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
HELP_NAMES = {"-h", "--help"}
# The manual page as failures name it: the template one edits, by its path, as the READMEs are.
MANUAL = "sealprint/doc/sealprint.1.in"


# The files that the sealprint part's console examples name but do not make, by name: the bytes
# and the mode. Any other name that an example gives and does not make does not exist.
EXAMPLE_FILES = {"abc.txt": (b"abc", 0o644), "locked.tar": (b"locked", 0o000)}
# Printed by the shell after each command of an example, to tell their outputs apart.
SEPARATOR = "\x1e"

# The formula's test block, in the few forms of Ruby that scripts/manifests.py writes there.
FORMULA_WRITE = re.compile(r'^\(testpath/"(?P<name>[^"]+)"\)\.write "(?P<text>[^"]*)"$')
FORMULA_VALUE = re.compile(r'^(?P<name>\w+) = "(?P<text>[^"]*)"$')
FORMULA_ASSERT = re.compile(r'^assert_(?P<kind>equal|match) (?:(?P<name>\w+)|"(?P<text>[^"]*)"), '
                            r'shell_output\("(?P<command>[^"]+)"(?:, (?P<status>\d+))?\)'
                            r'(?P<strip>\.strip)?$')

# How the documents describe the digest line: "64 lowercase hexadecimal digits".
DIGEST_FORM = re.compile(r"\b(\d+) (lowercase|uppercase) hexadecimal digits\b")


class Option:
    def __init__(self, names, help_text, takes_value):
        self.names = names  # {"-e", "--exclude"}
        self.long_name = next(name for name in names if name.startswith("--"))
        self.help = help_text
        self.takes_value = takes_value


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
        options.append(Option(names, match["help"], match["value"] is not None))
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


def console_sessions(lines):
    """Each console block's "$ " command lines, each with the output shown below it."""
    sessions, session = [], None
    for line in lines:
        if line.startswith("```"):
            if session:
                sessions.append(session)
            session = [] if line == "```console" else None
        elif session is not None and line.startswith("$ "):
            session.append((line[2:], []))
        elif session:
            session[-1][1].append(line)
    return [[(command, "".join(line + "\n" for line in shown)) for command, shown in session]
            for session in sessions]


def run_session(program, session):
    """What each command of a console block prints, standard output and error as one stream, run
    one after another by one shell (so that `$?` and the files the block makes carry over) in a
    folder of its own holding EXAMPLE_FILES, with sealprint on PATH."""
    with tempfile.TemporaryDirectory() as folder:
        programs = os.path.join(folder, "bin")
        os.mkdir(programs)
        os.symlink(program, os.path.join(programs, "sealprint"))
        work = os.path.join(folder, "work")
        os.mkdir(work)
        for name, (content, mode) in EXAMPLE_FILES.items():
            path = os.path.join(work, name)
            with open(path, "wb") as file:
                file.write(content)
            os.chmod(path, mode)
        # Root reads any file: without the capabilities that let it, root is refused as others are.
        shell = ["sh", "-c"]
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                sys.exit("FAIL: as root, the console examples need setpriv (util-linux) to run "
                         "without the capability to read any file")
            shell = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"] + shell
        script = "".join(f"{command}\nprintf '{SEPARATOR}'\n" for command, _ in session)
        path = programs + os.pathsep + os.environ["PATH"]
        result = subprocess.run(shell + [script], cwd=work, env=dict(os.environ, PATH=path),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return result.stdout.decode(errors="backslashreplace").split(SEPARATOR)[:len(session)]


# A line of zsh's listing of the options: "--exclude  -e  -- Exclude paths ...".
LISTING_LINE = re.compile(r"^(--\S+) +(?:(-\S) +)?-- (.*)$")


def check_listing(lines, options):
    """The At work part's zsh listing against the program's options and help texts."""
    shown = {}
    for line in part(lines, "## At work"):
        match = LISTING_LINE.match(line)
        if match:
            shown[match[1]] = ({match[1]} | ({match[2]} if match[2] else set()), match[3])
    failures = [f"README.md: the At work listing shows {name}, which sealprint --help lacks"
                for name in sorted(set(shown) - {option.long_name for option in options})]
    for option in options:
        if option.long_name not in shown:
            failures.append(f"README.md: the At work listing lacks {option.long_name}")
        elif shown[option.long_name] != (option.names, option.help):
            failures.append(f"README.md: the At work listing shows {option.long_name} otherwise "
                            "than sealprint --help")
    return failures


def check_readme(program, readme, options, completion_options):
    lines = open(readme, encoding="utf-8").read().split("\n")
    failures = check_listing(lines, options)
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

    sessions = console_sessions(sealprint_part)
    if not any(re.match(r"sealprint\b", command) for session in sessions for command, _ in session):
        failures.append("README.md: no console example runs sealprint")
    for session in sessions:
        for (command, shown), printed in zip(session, run_session(program, session)):
            if printed != shown:
                failures.append(f"README.md: '$ {command}' prints {printed!r}, not the "
                                f"{shown!r} shown")
    return failures


def digest_forms(program, options, folder):
    """The forms of digest line that the program prints for a file: alone and with each option
    that takes no value, as the words that describe them ("64 lowercase hexadecimal digits")."""
    path = os.path.join(folder, "abc.txt")
    with open(path, "wb") as file:
        file.write(b"abc")
    forms = set()
    for args in [[]] + [[option.long_name] for option in options
                        if not option.takes_value and not option.names & HELP_NAMES]:
        result = subprocess.run([program, *args, path], capture_output=True, text=True)
        digest = result.stdout.removesuffix("\n")
        if result.returncode != 0 or not re.fullmatch(r"[0-9a-fA-F]+", digest):
            continue
        letters = {character for character in digest if character.isalpha()}
        case = "uppercase" if letters and all(c.isupper() for c in letters) else "lowercase"
        forms.add(f"{len(digest)} {case} hexadecimal digits")
    return forms


def check_digest_forms(name, text, forms):
    """The document describes each form, and no form the program does not print."""
    described = {" ".join(match) + " hexadecimal digits"
                 for match in DIGEST_FORM.findall(" ".join(text.split()))}
    return ([f"{name}: nothing says the digest is {form}" for form in sorted(forms - described)] +
            [f"{name}: says the digest is {form}, which the program never prints"
             for form in sorted(described - forms)])


def check_package_readme(path, options, forms):
    text = open(path, encoding="utf-8").read()
    # The paragraph after the title says what the program does; later ones quote tar and mkdir.
    first_paragraph = text.split("\n\n")[1]
    listed = set().union(*(option.names for option in options))
    failures = [f"packaging/sealprint/README.txt: names {name}, which sealprint --help lacks"
                for name in sorted(option_words(first_paragraph) - listed)]
    return failures + check_digest_forms("packaging/sealprint/README.txt", text, forms)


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
            return [f"{MANUAL}: no {name} section"]

    entries = option_entries(found["OPTIONS"])
    tagged = set().union(*(names for names, _ in entries)) if entries else set()
    listed = set().union(*(option.names for option in options))
    for name in sorted(tagged - listed):
        failures.append(
            f"{MANUAL}: OPTIONS has an entry for {name}, which sealprint --help lacks")
    for option in options:
        entry = next((entry for entry in entries if option.long_name in entry[0]), None)
        if entry is None:
            failures.append(f"{MANUAL}: OPTIONS has no entry for {option.long_name}")
        elif entry[0] != option.names:
            failures.append(f"{MANUAL}: the entry for {option.long_name} names "
                            f"{', '.join(sorted(entry[0]))}, not {', '.join(sorted(option.names))}")
        elif not entry[1].startswith(option.help):
            failures.append(f"{MANUAL}: the entry for {option.long_name} does not begin with "
                            f"its help text '{option.help}'")

    synopsis = option_words("\n".join(found["SYNOPSIS"]))
    for option in options + completion_options:
        if not option.names & synopsis:
            failures.append(f"{MANUAL}: SYNOPSIS does not name {option.long_name}")
    completion = option_words("\n".join(found["COMPLETION"]))
    for option in completion_options:
        if not option.names & completion:
            failures.append(f"{MANUAL}: COMPLETION does not name {option.long_name}")
    return failures


def formula_test_block(manifests_script):
    """The lines of the formula's `test do` block, as scripts/manifests.py renders it."""
    sys.path.insert(0, os.path.dirname(manifests_script))
    sys.dont_write_bytecode = True  # no __pycache__ in the source tree
    import manifests
    text = manifests.formula("owner/name", "https://example.com/sealprint.tar.gz", "0" * 64)
    block = text.split("\n  test do\n", 1)[1].split("\n  end\n", 1)[0]
    return [line.strip() for line in block.split("\n") if line.strip()]


def check_formula_test(program, manifests_script):
    """Runs the formula's test block against the program, in a folder of its own as testpath."""
    failures = []
    values = {}
    with tempfile.TemporaryDirectory() as testpath:
        for line in formula_test_block(manifests_script):
            if match := FORMULA_WRITE.match(line):
                with open(os.path.join(testpath, match["name"]), "w", encoding="utf-8") as file:
                    file.write(match["text"])
            elif match := FORMULA_VALUE.match(line):
                values[match["name"]] = match["text"]
            elif match := FORMULA_ASSERT.match(line):
                command = match["command"].replace("#{bin}/sealprint", program)
                result = subprocess.run(["bash", "-c", command], cwd=testpath, capture_output=True,
                                        text=True)
                status = int(match["status"] or 0)
                output = result.stdout.strip() if match["strip"] else result.stdout
                wanted = values[match["name"]] if match["name"] else match["text"]
                if result.returncode != status:
                    failures.append(f"scripts/manifests.py: the formula's test wants status {status} "
                                    f"of {match['command']!r}, sealprint ended with {result.returncode}")
                if match["kind"] == "equal" and output != wanted:
                    failures.append(f"scripts/manifests.py: the formula's test wants {wanted!r} "
                                    f"from {match['command']!r}, sealprint printed {output!r}")
                if match["kind"] == "match" and wanted not in output:
                    failures.append(f"scripts/manifests.py: the formula's test wants {wanted!r} in "
                                    f"what {match['command']!r} prints, sealprint printed {output!r}")
            else:
                failures.append(f"scripts/manifests.py: the formula's test has a line this test "
                                f"cannot run: {line!r}")
    return failures


def main():
    if len(sys.argv) != 5:
        sys.exit("usage:" + __doc__.split("usage:", 1)[1].split("\n", 1)[0])
    program, readme, page, package_readme = (os.path.abspath(path) for path in sys.argv[1:])
    with tempfile.TemporaryDirectory() as folder:
        options = listed_options(run(program, ["--help"], folder).decode(), "sealprint")
        completion_options = [
            option for option in listed_options(
                run(program, ["completion", "--help"], folder).decode(), "sealprint completion")
            if not option.names & HELP_NAMES
        ]
        failures = check_readme(program, readme, options, completion_options)
        forms = digest_forms(program, options, folder)
    if not forms:
        failures.append("sealprint printed no digest line for a file")
    sealprint_part = "\n".join(part(open(readme, encoding="utf-8").read().split("\n"),
                                     "## sealprint"))
    failures += check_digest_forms("README.md", sealprint_part, forms)
    failures += check_package_readme(package_readme, options, forms)
    failures += check_formula_test(
        program, os.path.join(os.path.dirname(readme), "scripts", "manifests.py"))
    manual = render(page)
    if manual is not None:
        failures += check_manual(manual, options, completion_options)
        failures += check_digest_forms(MANUAL, manual, forms)
    for failure in failures:
        print(f"FAIL {failure}")
    names = ", ".join(option.long_name for option in options + completion_options)
    if failures:
        sys.exit(1)
    if manual is None:
        print(f"ok   README.md and the package README document {names}; the formula's test passes")
        print(f"SKIP: neither groff nor mandoc is installed, so {MANUAL} was not read")
        sys.exit(77)
    print(f"ok   README.md, {MANUAL} and the package README document {names}, and the "
          f"digest as {', '.join(sorted(forms))}; the formula's test passes")


if __name__ == "__main__":
    main()
