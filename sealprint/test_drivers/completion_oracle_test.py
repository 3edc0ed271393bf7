#!/usr/bin/env python3
"""Each shell's own file completion as the oracle for sealprint's.

A folder of hostile names (blanks, quotes, backslash, expansion and pattern characters, word
breaks, a leading "-" or ":", the program's reserved words, non-ASCII, invalid UTF-8, control
characters, 255 bytes, folders among them) is typed after `sha256sum`, which each shell completes
with its own file completion, and after `sealprint`: in every quoting style the shell has, at
several prefix lengths including the empty word (also after "--" in a folder of one file); and
the first one and two characters of each name after "--", after a line continuation, inside a
command substitution and after a variable that the shell has not exported; in bash also with
settings that change readline's file names. One Tab, then Enter runs the line. Wherever the shell's own completion reaches a file (sha256sum
prints its digest), sealprint's must reach that file: the line must print the same digest. The
deliberate differences are DIFFERENCES below.

bash, zsh and fish run interactively in detached tmux sessions, side by side, one per shell; the
keys of a case go in at once, as a shell reads them in order and completes before it reads the
Enter (zsh gets the Enter once its Tab is over). PowerShell is asked through TabExpansion2, as
its console's Tab asks, and takes the first candidate as Tab does. Every generated line runs in
the fixture folder with PATH holding only the two programs (sealprint's completion requests
included), so that a line that expands what it should not can run nothing else.

Shells: bash and zsh first on PATH, bash also with bash-completion; every bash named in
SEALPRINT_TEST_BASH and every fish named in SEALPRINT_TEST_FISH (paths separated by ":", as a
bash 3.2 or a fish 4); fish; PowerShell as the shell test finds it.

usage: completion_oracle_test.py SEALPRINT_DIR [SHELL...]
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from typing import NamedTuple

# The shell test's ways of finding the shells, read from beside this file; no bytecode written
# into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from completion_shell_test import (  # noqa: E402
    BASH_COMPLETION, POWERSHELL_TAB, UTF8_LOCALE, bash_version, powershell_program)

TIMEOUT = 10.0
TMUX = shutil.which("tmux")
COMMANDS = ("sha256sum", "sealprint")

# Each file holds its own path, so that a digest names the file a line reached. The folders are
# the entries with a "/": each one's name is hostile too, and the names below it are reached
# through it.
CORPUS = (
    "two words.txt", "tab\tin.txt", "line\nfeed.txt", "it's.txt", 'say"hi".txt',
    "back\\slash.txt", "$HOME.txt", "`tick`.txt", "$(echo pwned).txt", "user@host.txt",
    ":lead.txt", "in:side.txt", "key=value.txt", "a,b.txt", "~tilde.txt", "star*q?[ab].txt",
    "bang!.txt", "#hash.txt", "amp&semi;pipe|.txt", "(paren).txt", "<angle>.txt", "-dash.txt",
    "completion", "__complete", "été.txt", "bad\udcff.txt", "ctrl\x01.txt", "cr\r.txt",
    "brace{a,b}.txt", "long" + "x" * 247 + ".txt",
    "dir with space/in it.txt", "dir'quote/x.txt", ":colon dir/y.txt", "-dash dir/z.txt",
    "$dollar dir/w.txt", "é dir/v.txt", "set dir/foo.c", "set dir/foo.o", "set dir/Abc",
    "set dir/abd",
)


# The prefixes typed of each entry: the first character and the first two, about half, the whole
# name, and the part before its first character that only $'…' can type (so that completion has
# to insert it).
def prefixes(entry):
    lengths = {1, min(2, len(entry)), len(entry) // 2, len(entry)}
    hostile = [i for i, c in enumerate(entry) if not typeable(c)]
    if hostile and hostile[0] > 0:
        lengths.add(hostile[0])
    return [entry[:length] for length in sorted(lengths)]


# A name that begins with "-" is typed after "./", as sha256sum would read it as options.
def lead(entry):
    return "./" if entry.startswith("-") else ""


def digest_of(entry):
    return hashlib.sha256(os.fsencode(entry) + b"\n").hexdigest()


def digests(output):
    """The files that a line's output names by their digests; a line without a file name read
    empty input."""
    empty = hashlib.sha256(b"").hexdigest()
    return [found for found in re.findall(r"\b[0-9a-f]{64}\b", output) if found != empty]


# --- typing: each shell's quoting styles ---------------------------------------------------
# A style turns a text into the keys that type it, or None when the text cannot be typed so.

SAFE = re.compile(r"[A-Za-z0-9._/+%^-]")


def stray_byte(c):
    """A byte outside UTF-8, as os.fsdecode gives it."""
    return 0xDC80 <= ord(c) <= 0xDCFF


def control(c):
    return ord(c) < 32 or ord(c) == 127


def typeable(text):
    """No control character and no byte outside UTF-8: text that tmux can send as it is."""
    return not any(control(c) or stray_byte(c) for c in text)


def plain_char(c):
    return SAFE.fullmatch(c) is not None or ord(c) > 127 and not stray_byte(c)


def posix_none(text):
    return "".join(c if plain_char(c) else "\\" + c for c in text) if typeable(text) else None


def posix_single(text):
    return "'" + text.replace("'", "'\\''") if typeable(text) else None


def posix_double(text):
    return '"' + re.sub(r'([\\"$`])', r"\\\1", text) if typeable(text) else None


def posix_dollar(text):
    def escape(c):
        if c in "\\'":
            return "\\" + c
        if stray_byte(c):
            return "\\%03o" % (ord(c) - 0xDC00)
        if control(c):
            return "\\%03o" % ord(c)
        return c
    return "$'" + "".join(map(escape, text))


def fish_none(text):
    def escape(c):
        if stray_byte(c):
            return "\\x%02x" % (ord(c) - 0xDC00)
        if control(c):
            return "\\x%02x" % ord(c)
        return c if plain_char(c) or c in ",:=@" else "\\" + c
    return "".join(map(escape, text))


def fish_single(text):
    return "'" + re.sub(r"([\\'])", r"\\\1", text) if typeable(text) else None


def fish_double(text):
    return '"' + re.sub(r'([\\"$])', r"\\\1", text) if typeable(text) else None


def powershell_none(text):
    if not typeable(text):
        return None
    return "".join(c if plain_char(c) and c != "-" else "`" + c for c in text)


def powershell_single(text):
    return "'" + re.sub("(['\u2018\u2019\u201a\u201b])", r"\1\1", text) if typeable(text) else None


def powershell_double(text):
    def escape(c):
        if stray_byte(c):
            return None
        if control(c):
            return "`u{%x}" % ord(c)
        return "`" + c if c in '`"$\u201c\u201d\u201e' else c
    pieces = [escape(c) for c in text]
    return None if None in pieces else '"' + "".join(pieces)


STYLES = {
    "posix": {"none": posix_none, "'": posix_single, '"': posix_double, "$'": posix_dollar},
    "fish": {"none": fish_none, "'": fish_single, '"': fish_double},
    "powershell": {"none": powershell_none, "'": powershell_single, '"': powershell_double},
}


class Case(NamedTuple):
    entry: str  # the corpus entry whose beginning is typed ("" for the empty word)
    prefix: str  # that beginning
    style: str
    text: str  # the word as typed; a line feed in it is typed into the line, not Enter
    folder: str = ""  # where, below the corpus's folder
    before: str = ""  # typed before the command (an open command substitution)
    after: str = ""  # typed after the Tab (what closes it)
    context: str = ""  # what the case types besides the word, for the counts
    setup: str = ""  # a setting of the shell's made before the case, and undone after it
    undo: str = ""


# A folder of the corpus that holds one file: there the empty word after "--" (where sealprint
# offers no subcommand and no option) completes to it.
ONE_FILE = "é dir/v.txt"


# The shell variable (not exported: only the shell knows it) that names the corpus's folder, for
# the words that begin with a variable; each family's way of setting it.
VARIABLE = "oracle_files"
SET_VARIABLE = {
    "posix": lambda folder: f"{VARIABLE}='{folder}'",
    "fish": lambda folder: f"set -g {VARIABLE} '{folder}'",
    "powershell": lambda folder: f"${VARIABLE} = '{folder}'",
}

# What else a line holds around the word, for each family: the text before the command and
# after the Tab (a command substitution around it), or a line continuation before the word.
CONTEXTS = {
    "posix": {"`…`": ("echo `", "`"), "$(…)": ("echo $(", ")"), "continued": "\\\n"},
    "fish": {"(…)": ("echo (", ")"), "$(…)": ("echo $(", ")"), "continued": "\\\n"},
    "powershell": {"$(…)": ("echo $(", ")"), "continued": "`\n"},
}
# The words that begin with a variable, for each family: (the style whose quoting follows the
# reference, the text before the typed prefix).
VARIABLE_WORDS = {
    "posix": [("none", f"${VARIABLE}/"), ("none", f"${{{VARIABLE}}}/"), ('"', f'"${VARIABLE}/')],
    "fish": [("none", f"${VARIABLE}/"), ('"', f'"${VARIABLE}/')],
    "powershell": [("none", f"${VARIABLE}/"), ('"', f'"${VARIABLE}/')],
}


# bash's settings that change which names readline's own completion offers: (the setting, its
# undoing, the entry, the typed prefix). Each is tried in the entries' folder.
BASH_SETTINGS = [
    ("FIGNORE=.o", "FIGNORE=", "set dir/foo.c", "fo"),
    ("bind 'set completion-ignore-case on'", "bind 'set completion-ignore-case off'",
     "set dir/Abc", "abc"),
    ("bind 'set completion-ignore-case on'", "bind 'set completion-ignore-case off'",
     "set dir/abd", "ABD"),
]


def cases_for(family, entries, bash=False):
    cases = []
    for setup, undo, entry, prefix in BASH_SETTINGS if bash else []:
        if entry in entries:
            cases.append(Case(entry, prefix, "none", prefix, os.path.dirname(entry),
                              context="setting", setup=setup, undo=undo))
    for style, quote in STYLES[family].items():
        empty = "" if style == "none" else quote("")
        cases.append(Case("", "", style, empty))
        if ONE_FILE in entries:
            cases.append(Case(ONE_FILE, "", style, "-- " + empty, os.path.dirname(ONE_FILE)))
        for entry in entries:
            for prefix in prefixes(entry):
                text = quote(lead(entry) + prefix)
                if text is not None:
                    cases.append(Case(entry, prefix, style, text))
            # A name beginning with "-" typed as it is, after "--", in every quoting.
            if entry.startswith("-"):
                for prefix in prefixes(entry)[:2]:
                    text = quote(prefix)
                    if text is not None:
                        cases.append(Case(entry, prefix, style, "-- " + text, context="--"))
    # The first one and two characters of each name in other places of a line: in plain words
    # and quoted.
    for context, shape in CONTEXTS[family].items():
        for style in ("none", "'"):
            for entry in entries:
                for prefix in prefixes(entry)[:2]:
                    text = STYLES[family][style](lead(entry) + prefix)
                    if text is None:
                        continue
                    if isinstance(shape, str):
                        cases.append(Case(entry, prefix, style, shape + text, context=context))
                    else:
                        cases.append(Case(entry, prefix, style, text, before=shape[0],
                                          after=shape[1], context=context))
    for style, reference in VARIABLE_WORDS[family]:
        for entry in entries:
            for prefix in prefixes(entry)[:2]:
                text = STYLES[family][style](prefix)
                if text is not None:
                    text = reference + (text[1:] if style != "none" else text)
                    cases.append(Case(entry, prefix, style, text, context="variable"))
    return cases


# --- the differences: one table --------------------------------------------------------------
# (shell names it holds for, the test on the case, what differs, why). A case that disagrees and
# matches a row is counted as that row's; any other disagreement fails.


ALL = ("bash5", "bash5-completion", "bash3", "zsh", "fish", "fish4", "powershell")


def has(*characters):
    return lambda case: any(c in case.prefix for c in characters)


def reserved(case):
    """The typed text is the first argument and begins the program's subcommand, which sealprint
    offers beside the files."""
    return not case.folder and "completion".startswith(case.prefix)


DIFFERENCES = [
    (("bash5", "bash5-completion", "bash3", "zsh", "fish", "fish4"), reserved,
     "the subcommand, not the file of its name",
     "as the first word `completion` is the subcommand: the file of that name is offered as"
     " ./completion (fish: below the folder's path, as fish offers a \".\" name only for a word"
     " that begins so), so Tab does not end on the file"),
    (("powershell",), reserved,
     "the subcommand first, before the file of its name",
     "PowerShell's Tab takes the first candidate, and sealprint lists its subcommand first"),
    (("bash5", "bash5-completion", "bash3"),
     lambda case: case.before and "__complete".startswith(case.prefix),
     "in a command substitution, readline's own name that is a reserved word",
     "bash calls no completion function inside `…` or $(…): readline writes its own file names"
     " there, and a file named __complete so written is sealprint's request word (sealprint"
     " would offer it as ./__complete)"),
    (("fish", "fish4"), has("\t"),
     "sealprint offers no name with a tab",
     "fish would read the rest of the candidate as its description and complete another name"),
]


def difference(shell, case):
    for shells, applies, what, _ in DIFFERENCES:
        if shell in shells and applies(case):
            return what
    return None


# --- the fixture -------------------------------------------------------------------------------


def make_fixture(work, notes):
    """The folder of the corpus, the home folder, and the entries that the file system took
    (macOS's refuses a name of invalid UTF-8)."""
    root = os.path.join(work, "files")
    entries = []
    for entry in CORPUS:
        path = os.fsencode(os.path.join(root, entry))
        try:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as file:
                file.write(os.fsencode(entry) + b"\n")
            entries.append(entry)
        except OSError as error:
            note = f"the file system refuses {entry!r}, left out: {error.strerror}"
            if note not in notes:
                notes.append(note)
    home = os.path.join(work, "home")
    os.makedirs(home)
    return root, home, entries


def program_folder(work, sealprint_dir):
    """PATH for the generated lines: the two programs and nothing that could do harm."""
    folder = os.path.join(work, "bin")
    os.makedirs(folder)
    # A line without a file name would read the terminal: its runs read nothing instead.
    # Completion's own requests go through untouched. macOS has shasum where Debian has
    # sha256sum; the shells complete the name sha256sum either way.
    digest = (f"'{shutil.which('sha256sum')}'" if shutil.which("sha256sum")
              else f"'{shutil.which('shasum')}' -a 256")
    for name, program in (("sha256sum", digest),
                          ("sealprint", f"'{os.path.join(sealprint_dir, 'sealprint')}'")):
        path = os.path.join(folder, name)
        with open(path, "w") as file:
            file.write(f"#!/bin/sh\n[ \"$1\" = __complete ] || exec </dev/null\n"
                       f"exec {program} \"$@\"\n")
        os.chmod(path, 0o755)
    return folder


def environment(folder, home):
    return {"PATH": folder, "HOME": home, "LANG": UTF8_LOCALE, "LC_ALL": UTF8_LOCALE,
            "TERM": "xterm-256color", "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"), "TMUX_TMPDIR": home}


# --- interactive shells in tmux ---------------------------------------------------------------

# After each line the shell prints "<<done N>>"; an open quote at Enter shows "<<open>>" (bash
# and zsh: their continuation prompt).
DONE = re.compile(r"<<done (\d+)( open)?>>")
BASH_SETUP = (
    "PS1='$ '; PS2='<<open>>'; __n=0;"
    " PROMPT_COMMAND='__n=$((__n + 1)); printf \"<<done %s>>\\n\" $__n'"
)
# zsh completes otherwise while keys wait to be read (an Enter typed ahead), so the test presses
# Enter once the Tab is over: the first redraw after it writes the file $ORACLE_TABS/N. (A widget
# of the test's own around Tab would change what compsys does.)
ZSH_SETUP = (
    "PS1='$ '; PS2='<<open>>'; LISTMAX=100000; bindkey -e; __n=0; __tabs=0;"
    " precmd() { print -r -- \"<<done $((++__n))>>\" };"
    " zle-line-init() { __tabbed= }; zle -N zle-line-init;"
    " zle-line-pre-redraw() { [[ $LASTWIDGET == expand-or-complete && -z $__tabbed ]] &&"
    " __tabbed=1 && : >| $ORACLE_TABS/$((++__tabs)) }; zle -N zle-line-pre-redraw"
)
# fish prints the marker with the prompt, once the line has run or Enter found it open: keys
# typed before it would be echoed by the terminal while a command runs. Its redraw can wipe what
# was on the line, so an open line says so in the marker: "<<done N open>>".
FISH_SETUP = (
    "set -g __n 0; set -g __ran 1; function fish_prompt; if set -q __ran[1]; set -e __ran;"
    " set __n (math $__n + 1); set -l open; set -q __open[1]; and set open ' open';"
    " set -e __open; echo \"<<done $__n$open>>\"; end; echo -n '$ '; end;"
    " set -g fish_greeting; set -g fish_autosuggestion_enabled 0;"
    " function __ran --on-event fish_postexec; set -g __ran 1; end;"
    " bind \\r 'if commandline --is-valid; commandline -f execute; else; commandline \"\";"
    " set -g __open 1; set -g __ran 1; commandline -f repaint; end'"
)
# Each shell's loading of the script, as the completion help gives it, and a command that prints
# READY once sealprint has a completion.
LOAD = {
    "bash": ('if ((BASH_VERSINFO[0] < 4)); then eval "$(sealprint completion bash)";'
             " else source <(sealprint completion bash); fi",
             "complete -p sealprint >/dev/null 2>&1 && echo RE''ADY"),
    "zsh": ("autoload -Uz compinit && compinit -u -D; source <(sealprint completion zsh)",
            "(( $+_comps[sealprint] )) && echo RE''ADY"),
    "fish": ("sealprint completion fish | source",
             "complete -c sealprint | string match -q -- '*sealprint*'; and echo RE''ADY"),
}


class Shell(NamedTuple):
    name: str
    family: str  # which quoting styles it has
    command: list
    setup: str
    load: tuple  # LOAD's entry
    cancel_open: bool  # an open quote at Enter leaves a continuation line to cancel
    tab_files: bool = False  # each Tab's end is a file in $ORACLE_TABS


def tmux_shells(notes):
    shells = []
    bashes = ["bash"] + [p for p in os.environ.get("SEALPRINT_TEST_BASH", "").split(":") if p]
    for program in bashes:
        version = bash_version(program)
        if version is None:
            notes.append(f"{program}: does not run, left out")
            continue
        suffix = "" if program == "bash" else f"@{program}"
        command = [shutil.which(program), "--norc", "--noprofile"]
        shells.append(Shell(f"bash{version}" + suffix, "posix", command, BASH_SETUP,
                            LOAD["bash"], True))
        if version >= 4 and os.path.exists(BASH_COMPLETION):
            shells.append(Shell(f"bash{version}-completion" + suffix, "posix", command,
                                f"{BASH_SETUP}; source {BASH_COMPLETION}", LOAD["bash"], True))
    if shutil.which("zsh"):
        shells.append(Shell("zsh", "posix", [shutil.which("zsh"), "-f"], ZSH_SETUP, LOAD["zsh"],
                            True, True))
    fishes = ["fish"] + [p for p in os.environ.get("SEALPRINT_TEST_FISH", "").split(":") if p]
    for program in fishes:
        if not shutil.which(program):
            notes.append(f"{program}: not found, left out")
            continue
        version = subprocess.run([program, "--version"], capture_output=True, text=True)
        major = re.search(r"(\d+)\.", version.stdout)
        name = "fish" if major and major.group(1) == "3" else "fish" + (major.group(1) if major else "")
        suffix = "" if program == "fish" else f"@{program}"
        shells.append(Shell(name + suffix, "fish", [shutil.which(program), "--no-config"],
                            FISH_SETUP, LOAD["fish"], False))
    return shells


# The keys that put a line feed into the line being edited, where Enter would run it.
NEWLINE_KEYS = {"posix": ("C-v", "C-j"), "fish": ("M-Enter",)}


class Run(NamedTuple):
    digests: list  # of the files that the run read
    shown: str  # what it shows: the line and its output


class Session:
    def __init__(self, shell, work, root, env):
        self.shell = shell
        self.socket = os.path.join(work, "tmux.socket")
        self.env = env
        self.count = 0
        self.tabs = 0
        self.tmux("new-session", "-d", "-s", "t", "-x", "250", "-y", "50", "-c", root,
                  *shell.command)
        try:
            self.tmux("set-option", "-g", "history-limit", "5000")
            self.type(shell.setup)
            self.tmux("send-keys", "-t", "t", "Enter")
            # A first command after the setup: fish prints no marker for the line that defines it.
            self.type("true")
            self.tmux("send-keys", "-t", "t", "Enter")
            self.wait_done(settle_first=True)
            # Loaded on a line of its own, once the shell has read its first line (zsh has been
            # seen to define nothing of a script sourced on that first line); tried twice.
            for attempt in (1, 2):
                for line in shell.load:
                    self.type(line)
                    self.tmux("send-keys", "-t", "t", "Enter")
                    output = self.wait_done(settle_first=True)
                if output and "READY" in output:
                    break
                # A prompt's marker that comes late shifts the segments by a line (seen in fish 4
                # on a loaded machine): the screen still shows whether the script loaded.
                if self.screen_shows("READY"):
                    break
                if attempt == 2:
                    raise RuntimeError(f"the script does not load: {output!r}")
            # The setup's text, which names the markers, off the screen.
            self.tmux("send-keys", "-t", "t", "C-l")
            self.tmux("clear-history", "-t", "t")
        except (RuntimeError, subprocess.TimeoutExpired):
            self.close()
            raise

    def tmux(self, *args):
        result = subprocess.run([TMUX, "-u", "-S", self.socket, "-f", "/dev/null", *args],
                                env=self.env, capture_output=True, text=True, timeout=TIMEOUT,
                                errors="surrogateescape")
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args[:2])}: {result.stderr.strip()}")
        return result.stdout

    def screen_shows(self, line):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if line in self.capture().splitlines():
                return True
            time.sleep(0.05)
        return False

    def type(self, text):
        self.tmux("send-keys", "-t", "t", "-l", text)

    def capture(self):
        return self.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "t")

    def wait_done(self, settle_first=False):
        """Waits for the next "<<done N>>"; returns the text since the one before, or None when
        the line was left open at Enter."""
        deadline = time.monotonic() + (60 if settle_first else TIMEOUT)
        cancelled = False
        while time.monotonic() < deadline:
            text = self.capture()
            markers = list(DONE.finditer(text))
            since = text[markers[-1].end():] if markers else text
            if markers and int(markers[-1][1]) > self.count:
                self.count = int(markers[-1][1])
                segment = text[markers[-2].end() if len(markers) > 1 else 0:markers[-1].start()]
                self.tmux("clear-history", "-t", "t")
                return None if "<<open>>" in segment or markers[-1][2] else segment
            # A failed history expansion runs nothing and prints no "<<done N>>": a command of
            # the test's own prints one, so that the text is not taken for the next case's too.
            if "event not found" in since:
                self.type("true")
                self.tmux("send-keys", "-t", "t", "Enter")
                self.wait_done()
                return since
            if "<<open>>" in since and self.shell.cancel_open and not cancelled:
                self.tmux("send-keys", "-t", "t", "C-c")
                cancelled = True
            time.sleep(0.01)
        raise RuntimeError(f"no answer; the screen:\n{self.capture()[-1500:]}")

    def wait_for_file(self, path):
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise RuntimeError(f"Tab never ended; the screen:\n{self.capture()[-1500:]}")
            time.sleep(0.002)

    def change_folder(self, path):
        self.run_setting(f"cd '{path}'")

    def run_setting(self, line):
        self.type(line)
        self.tmux("send-keys", "-t", "t", "Enter")
        self.wait_done()

    def run(self, command, case):
        """Types the command and the case's word, one Tab, what follows it and Enter; what its
        run printed."""
        pieces = f"{case.before}{command} {case.text}".split("\n")
        for number, piece in enumerate(pieces):
            if number:
                self.tmux("send-keys", "-t", "t", *NEWLINE_KEYS[self.shell.family])
            self.type(piece)
        self.tmux("send-keys", "-t", "t", "Tab")
        if self.shell.tab_files:
            self.tabs += 1
            self.wait_for_file(os.path.join(self.env["ORACLE_TABS"], str(self.tabs)))
        if case.after:
            self.type(case.after)
        self.tmux("send-keys", "-t", "t", "Enter")
        output = self.wait_done()
        # The answer must be this line's, not one before it.
        if output is not None and f"$ {case.before}{command}" not in output:
            raise RuntimeError(f"out of step at {command} {case.text!r}: {output[-500:]!r}")
        return Run([], "(left open)") if output is None else Run(digests(output), output.strip())

    def close(self):
        # The shell writes its history into the fixture's home as it exits, after the server has
        # gone: the folder may be removed only once the shell has ended.
        try:
            shell = int(self.tmux("display-message", "-p", "-t", "t", "#{pane_pid}"))
        except (RuntimeError, ValueError, subprocess.TimeoutExpired):
            shell = None
        self.tmux("kill-server")
        deadline = time.monotonic() + TIMEOUT
        while shell is not None and time.monotonic() < deadline:
            try:
                os.kill(shell, 0)
            except ProcessLookupError:
                break
            time.sleep(0.02)


def run_tmux_shell(shell, sealprint_dir, results, notes):
    with tempfile.TemporaryDirectory(prefix="sealprint-oracle-") as work:
        root, home, entries = make_fixture(work, notes)
        env = environment(program_folder(work, sealprint_dir), home)
        env["ORACLE_TABS"] = os.path.join(work, "tabs")
        cases = cases_for(shell.family, entries, shell.name.startswith("bash"))
        shell = shell._replace(setup=f"{shell.setup}; {SET_VARIABLE[shell.family](root)}")
        answers = []
        # A session that stops answering or falls out of step (seen once in a while on a loaded
        # machine) is started once more, as in the shell test, and goes on from the case it was
        # at: the cases before it have their answers.
        for attempt in (1, 2):
            # The files of the Tabs that the session before counted.
            shutil.rmtree(env["ORACLE_TABS"], ignore_errors=True)
            os.makedirs(env["ORACLE_TABS"])
            session = None
            here = ""
            try:
                session = Session(shell, work, root, env)
                for case in cases[len(answers):]:
                    if case.folder != here:
                        session.change_folder(os.path.join(root, case.folder))
                        here = case.folder
                    if case.setup:
                        session.run_setting(case.setup)
                    answers.append((case, *(session.run(command, case)
                                            for command in COMMANDS)))
                    if case.undo:
                        session.run_setting(case.undo)
                break
            except (RuntimeError, subprocess.TimeoutExpired) as error:
                if attempt == 2:
                    raise
                notes.append(f"{shell.name}: the session stopped answering and was started"
                             f" again: {str(error)[:300]}")
            finally:
                if session is not None:
                    session.close()
        results[shell.name] = answers


# --- PowerShell --------------------------------------------------------------------------------

# Each line as Tab leaves it (as typed without a candidate), run.
POWERSHELL_DRIVER = POWERSHELL_TAB + r"""
$cases = @(Get-Content -Raw -LiteralPath $args[0] | ConvertFrom-Json)
$env:PATH = $args[1]
Invoke-Expression $args[2]
sealprint completion powershell | Out-String | Invoke-Expression
$results = foreach ($case in $cases) {
    Set-Location -LiteralPath $case.folder
    $line = (Complete-Typed $case.typed).line
    if ($null -eq $line) { $line = $case.typed }
    $line += $case.after
    try { $output = Invoke-Expression $line 2>&1 | Out-String } catch { $output = "$_" }
    [pscustomobject]@{ line = $line; output = $output }
}
@($results) | ConvertTo-Json -Depth 3 -Compress
"""


def run_powershell(pwsh, sealprint_dir, results, notes):
    with tempfile.TemporaryDirectory(prefix="sealprint-oracle-") as work:
        root, home, entries = make_fixture(work, notes)
        folder = program_folder(work, sealprint_dir)
        cases = cases_for("powershell", entries)
        lines = [{"typed": f"{case.before}{command} {case.text}", "after": case.after,
                  "folder": os.path.join(root, case.folder)}
                 for case in cases for command in COMMANDS]
        with open(os.path.join(work, "cases.json"), "w") as file:
            json.dump(lines, file)
        with open(os.path.join(work, "driver.ps1"), "w") as file:
            file.write(POWERSHELL_DRIVER)
        env = dict(os.environ, HOME=home, POWERSHELL_TELEMETRY_OPTOUT="1",
                   POWERSHELL_UPDATECHECK="Off", LANG=UTF8_LOCALE)
        completed = subprocess.run(
            [pwsh, "-NoProfile", "-NonInteractive", "-File", os.path.join(work, "driver.ps1"),
             os.path.join(work, "cases.json"), folder, SET_VARIABLE["powershell"](root)],
            cwd=root, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
            timeout=300)
        try:
            answers = json.loads(completed.stdout)
        except json.JSONDecodeError:
            raise RuntimeError(f"no answer: {completed.stdout[-1000:]}{completed.stderr[-1000:]}")
        found = [Run(digests(answer["output"] or ""), f"{answer['line']}\n{answer['output']}")
                 for answer in answers]
        results["powershell"] = [(case, found[2 * i], found[2 * i + 1])
                                 for i, case in enumerate(cases)]


# --- the comparison ----------------------------------------------------------------------------


def judge(shell, answers):
    """The counts and the failures of one shell's answers."""
    counts = {"cases": len(answers), "reached": 0, "differences": 0}
    failures, differences = [], {}
    for case, oracle, ours in answers:
        if not oracle.digests:
            continue
        counts["reached"] += 1
        if ours.digests == oracle.digests:
            continue
        what = difference(shell, case)
        context = f", {case.before}…{case.after}" if case.before else (
            f", {case.context}" if case.context else "")
        described = (f"{shell}: {case.text!r} (style {case.style}{context}, {case.prefix!r} of"
                     f" {case.entry!r}): sha256sum hashed {names(oracle.digests)},"
                     f" sealprint {names(ours.digests)}; sealprint's run: {ours.shown[:300]!r}")
        if what:
            counts["differences"] += 1
            differences.setdefault(what, []).append(described)
        else:
            failures.append(described)
    return counts, failures, differences


def names(digests):
    by_digest = {digest_of(entry): entry for entry in CORPUS}
    return [by_digest.get(digest, digest[:12]) for digest in digests] or "nothing"


def main():
    arguments = sys.argv[1:]
    if not arguments:
        sys.exit("usage:" + __doc__.split("usage:", 1)[1].rstrip())
    sealprint_dir = os.path.abspath(arguments.pop(0))
    if not (shutil.which("sha256sum") or shutil.which("shasum")):
        print("SKIPPED: no sha256sum or shasum, whose file completion is the oracle")
        sys.exit(77)
    notes = []
    shells = tmux_shells(notes) if shutil.which("tmux") else []
    if not shells:
        notes.append("tmux: not installed, only PowerShell runs")
    pwsh = powershell_program()
    if arguments:
        shells = [shell for shell in shells if shell.name.split("@")[0] in arguments
                  or shell.name in arguments]
        pwsh = pwsh if "powershell" in arguments else None
    elif pwsh is None:
        notes.append("PowerShell: not found, left out (scripts/test.sh installs it)")

    results, errors = {}, []

    def guarded(function, name, *args):
        try:
            function(*args)
        except (RuntimeError, OSError, subprocess.TimeoutExpired) as error:
            errors.append(f"{name}: {error}")

    threads = [threading.Thread(target=guarded, args=(run_tmux_shell, shell.name, shell,
                                                      sealprint_dir, results, notes))
               for shell in shells]
    if pwsh:
        threads.append(threading.Thread(target=guarded, args=(run_powershell, "powershell", pwsh,
                                                              sealprint_dir, results, notes)))
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    failures = list(errors)
    tested = {shell.split("@")[0] for shell in results}
    for shells, applies, what, _ in DIFFERENCES:
        if tested & set(shells) and not any(shell.split("@")[0] in shells and difference(shell.split("@")[0], case) == what
                   for shell, answers in results.items() for case, oracle, ours in answers
                   if oracle.digests and ours.digests != oracle.digests):
            notes.append(f"no case differs as the table's row says: {what}")
    for shell, answers in sorted(results.items()):
        counts, shell_failures, differences = judge(shell.split("@")[0], answers)
        failures += shell_failures
        print(f"{shell}: {counts['cases']} cases typed twice, {counts['reached']} reach a file"
              f" through sha256sum, {counts['differences']} of them differ as the table says")
        for what, cases in differences.items():
            print(f"  {len(cases)} × {what}; first: {cases[0]}")
    for failure in failures:
        print(f"FAIL {failure}")
    for note in notes:
        print(f"note: {note}")
    if not results and not failures:
        print("SKIPPED: no shell to test. The shells come from:\n"
              "  fish4: SEALPRINT_TEST_FISH=$(scripts/fish4.sh build/fish-4), Debian 13's fish 4\n"
              "  bash3: SEALPRINT_TEST_BASH=$(sh ../shared/tools/bash-3.2 \"$PWD/build/bash-3.2\")"
              ", as scripts/test.sh builds it\n"
              "  powershell: SEALPRINT_TEST_POWERSHELL, else tools/powershell/pwsh (scripts/test.sh"
              " installs it where dotnet is), else pwsh on PATH\n"
              "  bash, zsh, fish: those on PATH, in tmux; bash also with bash-completion")
        sys.exit(77)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
