#!/usr/bin/env python3
"""Tab completion of sealprint in real interactive bash, zsh and fish, and in PowerShell.

Each of bash, zsh and fish runs in a detached tmux session on a private socket, with a clean
start-up and sealprint first on PATH. Keys are typed into the pane and the screen is read back,
then the completed line is run: each file holds its own path, so its digest tells which file a
line names. A wait gives up as soon as the screen stops changing. With a folder of programs, the scripts are
loaded as the completion help says; with --installed, the shells find the installed files in the
folders given. bash runs as it is, with bash-completion (which turns extglob on) and without
compopt, as bash 3.2; each bash named in SEALPRINT_TEST_BASH (paths, separated by ":") runs
every bash case too, and each fish in SEALPRINT_TEST_FISH (a fish 4 beside Debian 12's fish 3.6)
every fish case. PowerShell (SEALPRINT_TEST_POWERSHELL, else the copy that scripts/test.sh
installs in tools/powershell, else pwsh on PATH) is asked through TabExpansion2, as its console's
Tab key asks, and each completed line is run in it.

usage: completion_shell_test.py (SEALPRINT_DIR | --installed BIN_DIR SHELL=FOLDER...)
       [SHELL...]
"""

import csv
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from typing import Callable, NamedTuple

# The longest wait for anything.
TIMEOUT = 10.0
# A wait for a case gives up once the screen has stayed the same this long: a shell answers a
# Tab in milliseconds, so a screen that no longer changes holds its whole answer.
SETTLE = 1.5
PROMPT = "$"

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
BASH_COMPLETION_FOLDER = "/bash-completion/completions"
LOAD_BASH = (
    # bash 3.2 (macOS's /bin/bash) cannot source a process substitution.
    'if ((BASH_VERSINFO[0] < 4)); then eval "$(sealprint completion bash)";'
    " else source <(sealprint completion bash); fi"
)
FISH_PROMPT = (
    "function fish_prompt; echo -n '$ '; end; set -g fish_greeting;"
    " set -g fish_autosuggestion_enabled 0;"
    # Where fish_update_completions writes what it reads from man pages (see GENERATED_FISH).
    " set -g fish_complete_path $XDG_DATA_HOME/fish/generated_completions"
)
# What fish_update_completions writes from a man page it finds for sealprint: options the program
# rejects and other words for its own. sealprint's script must be the only source of its
# completions, whether it is sourced or installed before this folder in fish_complete_path.
GENERATED_FISH = (
    "complete -c sealprint -l no-descriptions -d 'from the man page'\n"
    "complete -c sealprint -l help -d 'from the man page'\n"
)
# The clone's top: this file lies in sealprint/test_drivers/.
REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where scripts/test.sh installs the pinned PowerShell.
INSTALLED_POWERSHELL = os.path.join(REPOSITORY, "tools", "powershell", "pwsh")


class Shell(NamedTuple):
    name: str  # in the report and on the command line
    family: str  # "bash", "bash3" (bash's cases too), "zsh" or "fish": whose expectations apply
    program: str  # by name on PATH or by path
    command: str
    setup: str  # the prompt and the shell's options
    load: str  # loads the script from the program's output
    load_installed: Callable  # loads the installed file, given the folders


def bash_version(program):
    """bash's major version, or None when the program does not run."""
    try:
        result = subprocess.run([program, "-c", "echo ${BASH_VERSINFO[0]}"],
                                capture_output=True, text=True, timeout=TIMEOUT)
        return int(result.stdout)
    except (OSError, ValueError, subprocess.TimeoutExpired):
        return None


def bash_shells(program, suffix, notes):
    """bash as it is and with bash-completion; a bash 4 or later also without compopt."""
    command = f"{program} --norc --noprofile"
    source_file = lambda folders: f"source {folders['bash']}/sealprint"
    version = bash_version(program) if shutil.which(program) else None
    # bash 3.2 has no COMP_TYPE, so it cannot tell a listing from menu completion: "bash3" cases.
    family = "bash3" if version is not None and version < 4 else "bash"
    shells = [Shell("bash" + suffix, family, program, command, "PS1='$ '", LOAD_BASH, source_file)]
    if version is not None and version >= 4:
        if os.path.exists(BASH_COMPLETION):

            def through_loader(folders):
                # bash-completion's loader finds the file when it lies in its folder.
                folder = folders["bash"]
                if folder.endswith(BASH_COMPLETION_FOLDER):
                    return f"XDG_DATA_DIRS={folder[: -len(BASH_COMPLETION_FOLDER)]}"
                return source_file(folders)

            shells.append(Shell("bash-completion" + suffix, "bash", program, command,
                                f"PS1='$ '; source {BASH_COMPLETION}", LOAD_BASH, through_loader))
        else:
            notes.append(f"bash-completion: not found at {BASH_COMPLETION}, bash runs without it")
        if not suffix:
            shells.append(Shell("bash-without-compopt" + suffix, "bash", program, command,
                                "PS1='$ '; enable -n compopt", LOAD_BASH, source_file))
    return shells


def fish_shell(program, suffix):
    return Shell("fish" + suffix, "fish", program, f"{program} --no-config", FISH_PROMPT,
                 "sealprint completion fish | source",
                 lambda folders: f"set -p fish_complete_path {folders['fish']}")


def extra_shells(variable):
    """The programs named in the environment variable: paths, separated by ":"."""
    return [path for path in os.environ.get(variable, "").split(":") if path]


def all_shells(notes):
    shells = bash_shells("bash", "", notes)
    for program in extra_shells("SEALPRINT_TEST_BASH"):
        shells += bash_shells(program, f"@{program}", notes)
    shells.append(
        Shell("zsh", "zsh", "zsh", "zsh -f", "PS1='$ '; bindkey -e",
              "autoload -Uz compinit && compinit -u -D; source <(sealprint completion zsh)",
              lambda folders: f"fpath=({folders['zsh']} $fpath);"
              " autoload -Uz compinit && compinit -u -D"))
    shells.append(fish_shell("fish", ""))
    for program in extra_shells("SEALPRINT_TEST_FISH"):
        shells.append(fish_shell(program, f"@{program}"))
    return shells


# Every file holds its own path, so that a digest tells which file was read. Names collide:
# "my data.tar" beside "my.tar" and "data.tar" (a blank left unquoted hashes another file),
# "user@host.tar" beside "userhost.tar", the folder "sub" beside the file "x:sub".
FILES = (
    "data.tar", "notes.txt", "my data.tar", "my.tar", "codes.txt", "-dash.tar", "line\nfeed.tar",
    "user@host.tar", "userhost.tar", "tab\there.tar", "x:sub", "C++(notes).txt", "C+notes.txt",
    "x1.tar", ":colon.tar", "one/only.tar",
    'q"x.tar', "a,b.tar", "$HOME.tar", "reserved/__complete", "reserved/completion",
    "tilde/~tilde.tar", "tildes/~$(touch PWN) 'q'{a,b};x.tar",
    "few/cat.txt", "few/completion", "few/-x", "few/CaseFile",
    "fignore/foo.c", "fignore/foo.o", "icase/Abc", "icase/abd",
)
FOLDERS = ("sub", "zsh", "reserved", "one", "bad", "tilde", "tildes", "few", "fignore", "icase")
# A name that is not valid UTF-8 ("bad\xff.tar"), alone in the folder "bad".
BAD_UTF8 = os.path.join("bad", os.fsdecode(b"bad\xff.tar"))
# Below the home folder: "~/" and the name.
HOME_FILES = ("my data.tar", "my.tar", "line\nhome.tar")


def digest(path):
    """The digest of a fixture file: path as FILES has it, or ~/NAME."""
    return hashlib.sha256(path.encode() + b"\n").hexdigest()


class Listed:
    """A list value's word (-e's): read as comma-separated fields with quotes, it holds these
    names, after the prefix (as "--exclude=")."""

    def __init__(self, *names, prefix=""):
        self.names = list(names)
        self.prefix = prefix

    def __repr__(self):
        return f"{self.prefix}{self.names}"


# How a case checks the completed line by running it (or what the screen shows).
class Digest(NamedTuple):
    """Enter runs the line, which prints the digest of this file (below the case's folder)."""
    path: str


class Writes(NamedTuple):
    """Enter runs the line, which writes the digest of the file `path` into the file `into`."""
    into: str
    path: str


class Words(NamedTuple):
    """The line's words as the shell passes them to a program; a Listed entry is a list value
    that the program must also accept."""
    words: tuple


class Shows(NamedTuple):
    """The text is on the screen after the keys; nothing is run."""
    text: str


class NoFile(NamedTuple):
    """After the keys, no file of this name exists in the case's folder: nothing was run."""
    name: str


# A case's line for a shell that leaves the case out.
NOT_HERE = object()


@dataclass(frozen=True)
class Case:
    typed: str
    # The cursor line after the keys: one text for bash, zsh and fish, or a dict of texts by
    # shell name or family ("bash", "zsh", "fish", "powershell"), "*" for bash, zsh and fish.
    # A shell without a text leaves the case out; a text None checks only the run.
    line: object
    run: object = None
    keys: tuple = ("Tab",)
    folder: str = ""  # below the fixture folder: where the line is typed
    setup: str = ""  # a command run before the case (tmux shells)
    undo: str = ""  # and one run after it


def program_long_options():
    """The long options that `sealprint --help` lists, from the build folder that the command
    line names (none when it names none: main then reports the usage)."""
    arguments = sys.argv[2:3] if sys.argv[1:2] == ["--installed"] else sys.argv[1:2]
    try:
        help_text = subprocess.run([os.path.join(arguments[0], "sealprint"), "--help"],
                                   capture_output=True, text=True, timeout=TIMEOUT).stdout
    except (IndexError, OSError, subprocess.TimeoutExpired):
        return []
    return re.findall(r"^ +(?:-\S, )?(--[^\s=]+)", help_text.partition("Flags:")[2], re.M)


CASES = [
    Case("sealprint --so", {"*": "sealprint --sorted", "powershell": "sealprint --sorted"},
         Words(("sealprint", "--sorted"))),
    Case("sealprint da", {"*": "sealprint data.tar", "powershell": "sealprint data.tar"},
         Digest("data.tar")),
    Case("sealprint my\\ ", "sealprint my\\ data.tar", Digest("my data.tar")),
    Case("sealprint 'my ", {"powershell": "sealprint 'my data.tar'"}, Digest("my data.tar")),
    Case("sealprint my.", {"*": "sealprint my.tar", "powershell": "sealprint my.tar"},
         Digest("my.tar")),
    Case("sealprint \"my ", {"*": 'sealprint "my data.tar"', "powershell": None},
         Digest("my data.tar")),
    Case("sealprint su", "sealprint sub/", Words(("sealprint", "sub/"))),
    # No space after a folder: the next letters and Tab go on inside it.
    Case("sealprint rese", "sealprint reserved/completion", Digest("reserved/completion"),
         keys=("Tab", "c", "Tab")),
    # In an open quote readline's own names keep the quote open after a folder; the next Tab
    # reads on. In double quotes the program's folder: readline closes the quote after it.
    Case("sealprint 'rese", {"bash": "sealprint 'reserved/completion'"},
         Digest("reserved/completion"), keys=("Tab", "c", "Tab")),
    Case('sealprint "rese', {"bash": 'sealprint "reserved/"completion',
                             "bash3": 'sealprint "reserved/completion"',
                             "bash-without-compopt": 'sealprint "reserved/completion"'},
         Digest("reserved/completion"), keys=("Tab", "c", "Tab")),
    # After the one name in an open quote, the closing quote and a space, as after the shell's
    # own names: the next word is a word of its own.
    *(Case(f"sealprint {typed}", {"bash": f"sealprint {line} --sorted"}, run,
           keys=("Tab", "-", "-", "s", "o", "Tab"))
      for typed, line, run in (
          ("'no", "'notes.txt'", Digest("notes.txt")), ('"no', '"notes.txt"', Digest("notes.txt")),
          ("-e 'no", "-e 'notes.txt'",
           Words(("sealprint", "-e", Listed("notes.txt"), "--sorted"))))),
    # readline's settings shape the names as for its own: FIGNORE leaves foo.o out, and the
    # one name left ends with its space; completion-ignore-case finds both names.
    Case("sealprint fo", {"bash": "sealprint foo.c --sorted"}, Digest("foo.c"),
         keys=("Tab", "-", "-", "s", "o", "Tab"), folder="fignore", setup="FIGNORE=.o",
         undo="unset FIGNORE"),
    Case("sealprint 'fo", {"bash": "sealprint 'foo.c' --sorted"}, Digest("foo.c"),
         keys=("Tab", "-", "-", "s", "o", "Tab"), folder="fignore", setup="FIGNORE=.o",
         undo="unset FIGNORE"),
    Case("sealprint a", {"bash": "sealprint ab"}, folder="icase",
         setup="bind 'set completion-ignore-case on'",
         undo="bind 'set completion-ignore-case off'"),
    Case("sealprint ab", {"bash": None}, Shows("Abc"), keys=("Tab", "Tab"), folder="icase",
         setup="bind 'set completion-ignore-case on'",
         undo="bind 'set completion-ignore-case off'"),
    Case("sealprint completion ba",
         {"*": "sealprint completion bash", "powershell": "sealprint completion bash"},
         Words(("sealprint", "completion", "bash"))),
    # Only file names are file names: not the shell beside a folder of its name.
    Case("sealprint completion z",
         {"*": "sealprint completion zsh", "powershell": "sealprint completion zsh"},
         Words(("sealprint", "completion", "zsh"))),
    Case("sealprint com", {"*": "sealprint completion", "powershell": "sealprint completion"},
         Words(("sealprint", "completion"))),
    Case("sealprint -e da", {"*": "sealprint -e data.tar", "powershell": "sealprint -e data.tar"},
         Words(("sealprint", "-e", Listed("data.tar")))),
    Case("sealprint -e my\\ ", "sealprint -e my\\ data.tar",
         Words(("sealprint", "-e", Listed("my data.tar")))),
    Case("sealprint -e 'my ", {"powershell": "sealprint -e 'my data.tar'"},
         Words(("sealprint", "-e", Listed("my data.tar")))),
    Case("sealprint data.tar --so",
         {"*": "sealprint data.tar --sorted", "powershell": "sealprint data.tar --sorted"},
         Digest("data.tar")),
    # Characters of several bytes before the cursor.
    Case("sealprint été.tar --so", "sealprint été.tar --sorted",
         Words(("sealprint", "été.tar", "--sorted"))),
    # Quoted words reach the program without their quotes.
    Case("sealprint '-e' da", {"*": "sealprint '-e' data.tar", "powershell": None},
         Words(("sealprint", "-e", Listed("data.tar")))),
    Case("sealprint 'comp", {"*": "sealprint 'completion'", "powershell": None},
         Words(("sealprint", "completion"))),
    # A value joined by "=" is a file name too.
    Case("sealprint --exclude=co",
         {"*": "sealprint --exclude=codes.txt", "powershell": "sealprint --exclude=codes.txt"},
         Words(("sealprint", Listed("codes.txt", prefix="--exclude=")))),
    Case("sealprint data.tar --exclude=su", "sealprint data.tar --exclude=sub/",
         Words(("sealprint", "data.tar", Listed("sub/", prefix="--exclude=")))),
    # A file whose name begins with "-" where a file is wanted.
    Case("sealprint -e -da", {"*": "sealprint -e -dash.tar", "powershell": None},
         Words(("sealprint", "-e", Listed("-dash.tar")))),
    # (PowerShell 7.6 asks no completer for a word beginning with "-" after "--".)
    Case("sealprint -- -da", "sealprint -- -dash.tar", Digest("-dash.tar")),
    # The one file whose name holds a line feed is the whole completion, however it is quoted.
    Case("sealprint lin", {"*": None, "powershell": None}, Digest("line\nfeed.tar")),
    # Two Tabs list the ambiguous candidates with their descriptions.
    Case("sealprint --", {"*": None, "powershell": None, "bash3": NOT_HERE},
         Shows("Sort entries before calculating checksum"), keys=("Tab", "Tab")),
    # bash 3.2 lists the names alone: without COMP_TYPE a listing looks like menu completion.
    Case("sealprint --", {"bash3": None}, Shows("--sorted"), keys=("Tab", "Tab")),
    # A word break of bash's inside a name: "@" (hostname completion) and ":".
    Case("sealprint user@h", {"*": "sealprint user@host.tar", "powershell": None},
         Digest("user@host.tar")),
    Case("sealprint -e user@h", {"*": "sealprint -e user@host.tar", "powershell": None},
         Words(("sealprint", "-e", Listed("user@host.tar")))),
    Case("sealprint --exclude=user@h",
         {"*": "sealprint --exclude=user@host.tar", "powershell": None},
         Words(("sealprint", Listed("user@host.tar", prefix="--exclude=")))),
    Case("sealprint x:s", {"*": "sealprint x:sub", "powershell": None}, Digest("x:sub")),
    # Pattern characters are text, whatever the shell's options.
    Case("sealprint 'C++(notes)", {"*": "sealprint 'C++(notes).txt'", "powershell": None},
         Digest("C++(notes).txt")),
    Case("sealprint 'C++(n", {"*": "sealprint 'C++(notes).txt'", "powershell": None},
         Digest("C++(notes).txt")),
    Case("sealprint '@(x1|zz)", "sealprint '@(x1|zz)"),
    # Nothing typed is run: not in "~" words, not in quotes. Nothing is offered, and an open
    # quote stays open.
    Case("sealprint '~/${a[$(touch PWN)]}/x", "sealprint '~/${a[$(touch PWN)]}/x",
         NoFile("PWN")),
    Case('sealprint "$(touch PWN)', {"powershell": None}, NoFile("PWN")),
    Case("sealprint ~/my\\ ", None, Digest("~/my data.tar")),
    Case("sealprint \\$H", "sealprint \\$HOME.tar", Digest("$HOME.tar")),
    Case("sealprint '$H", {"powershell": "sealprint '$HOME.tar'"}, Digest("$HOME.tar")),
    # A word that begins with a variable: its value is the folder, the reference stays as typed
    # (PowerShell, as its own completion, writes the value).
    Case("sealprint $HOME/my\\ ", "sealprint $HOME/my\\ data.tar", Digest("~/my data.tar")),
    Case("sealprint $HOME/my.", {"powershell": None}, Digest("~/my.tar")),
    # (zsh's Tab, expand-or-complete, writes the value of a variable in double quotes itself
    # before any completion runs, whatever the command.)
    Case('sealprint "$HOME/my ', {"bash": 'sealprint "$HOME/my data.tar"',
                                  "fish": 'sealprint "$HOME/my data.tar"', "powershell": None},
         Digest("~/my data.tar")),
    Case("sealprint ${HOME}/my.", {"bash": "sealprint ${HOME}/my.tar",
                                   "zsh": "sealprint ${HOME}/my.tar", "powershell": None},
         Digest("~/my.tar")),
    Case("sealprint -e $HOME/my.", "sealprint -e $HOME/my.tar"),
    # No other expansion is ever made, nor anything assigned, by completion. (zsh's Tab,
    # expand-or-complete, expands a command substitution in the word itself before any completion
    # runs, whatever the command.)
    # Each its own file, so that one run shows in its own case.
    *(Case(typed, {"bash": None, "fish": None, "powershell": None}, NoFile(name))
      for typed, name in (("sealprint ${no_such_variable:=$(touch PWN1)}/m", "PWN1"),
                          ("sealprint $(touch PWN2)/m", "PWN2"),
                          ("sealprint `touch PWN3`/m", "PWN3"),
                          ("sealprint $((a[$(touch PWN4)]))/m", "PWN4"),
                          ("sealprint ~$(touch PWN5)/m", "PWN5"),
                          ("sealprint $HOME$(touch PWN6)/m", "PWN6"),
                          ('sealprint "$HOME/`touch PWN7`', "PWN7"))),
    # An indirect reference whose target's subscript would run a command.
    Case("sealprint ${!x}/m", {"bash": None}, NoFile("PWN8"), setup="x='a[$(touch PWN8)]'",
         undo="unset x"),
    # A list value's name that the program quotes begins with a quote, not with the variable's
    # value (here ending in ";."): nothing is offered, and no part of the name is run (the
    # command "./a,b\"" beside it).
    Case("sealprint -e $v/a", {"fish": "sealprint -e $v/a"}, NoFile("PWN9"),
         setup="mkdir 'd;.'; touch 'd;./a,b'; printf '#!/bin/sh\\ntouch PWN9\\n' >'a,b\"'; "
               "chmod +x 'a,b\"'; set v $PWD'/d;.'",
         undo="rm -r 'd;.' 'a,b\"'; set -e v"),
    # The same in zsh, which runs nothing of it but would put the reference before the quoted
    # name ('$v"…/a,b"'): a name that does not begin with the value is not offered.
    Case("sealprint -e $v/a", {"zsh": "sealprint -e $v/a"}, NoFile("PWN10"),
         setup="mkdir 'd;.'; touch 'd;./a,b'; v=$PWD'/d;.'", undo="rm -r 'd;.'; unset v"),
    # A list value's name in the form the option reads back as that one name.
    Case("sealprint -e q", {"*": None, "powershell": None},
         Words(("sealprint", "-e", Listed('q"x.tar')))),
    Case("sealprint -e a", {"*": None, "powershell": None},
         Words(("sealprint", "-e", Listed("a,b.tar")))),
    Case("sealprint --exclude=q", {"*": None, "powershell": None},
         Words(("sealprint", Listed('q"x.tar', prefix="--exclude=")))),
    Case("sealprint -e data.tar,my\\ ", None,
         Words(("sealprint", "-e", Listed("data.tar", "my data.tar")))),
    # A tab in a name; fish would take the rest for a description, and so offers nothing.
    Case("sealprint tab", {"*": None, "fish": NOT_HERE, "powershell": None},
         Digest("tab\there.tar")),
    Case("sealprint tab", {"fish": "sealprint tab"}),
    # Where a file is wanted, the name is not a list value.
    Case("sealprint q", {"*": None, "powershell": None}, Digest('q"x.tar')),
    Case("sealprint a", {"*": None, "powershell": "sealprint 'a,b.tar'"}, Digest("a,b.tar")),
    # Names that the program would read as its own words. fish offers "./NAME" only for a word
    # beginning with ".", and so gets the name below the working folder's path.
    Case("sealprint __c", {"*": "sealprint ./__complete", "fish": None,
                           "powershell": "sealprint ./__complete"},
         Digest("__complete"), folder="reserved"),
    Case("sealprint ./__c", {"*": "sealprint ./__complete", "powershell": "sealprint ./__complete"},
         Digest("__complete"), folder="reserved"),
    # Words that are no arguments: a redirection, an ANSI-C quoted option.
    Case("sealprint > out da",
         {"*": "sealprint > out data.tar", "powershell": "sealprint > out data.tar"},
         Writes("out", "data.tar")),
    # A target joined to its operator; a descriptor joined to another takes no target.
    Case("sealprint 2>err da",
         {"*": "sealprint 2>err data.tar", "powershell": "sealprint 2>err data.tar"},
         Digest("data.tar")),
    Case("sealprint 2>&1 da",
         {"*": "sealprint 2>&1 data.tar", "powershell": "sealprint 2>&1 data.tar"},
         Digest("data.tar")),
    Case("sealprint $'-e' da", {"bash": "sealprint $'-e' data.tar", "zsh": "sealprint $'-e' data.tar"},
         Words(("sealprint", "-e", Listed("data.tar")))),
    # However Tab is bound, no description reaches the line: menu completion inserts the first
    # candidate, insert-completions (M-*) all of them, show-all-if-ambiguous lists them.
    Case("sealprint --", {"bash": "sealprint --exclude"}, setup="bind 'TAB: menu-complete'",
         undo="bind 'TAB: complete'"),
    Case("sealprint --", {"bash": " ".join(["sealprint", *sorted(program_long_options())])},
         keys=("M-*",)),
    Case("sealprint --", {"bash": "sealprint --", "bash3": NOT_HERE},
         Shows("Sort entries before calculating checksum"),
         setup="bind 'set show-all-if-ambiguous on'", undo="bind 'set show-all-if-ambiguous off'"),
    # Text of several bytes before the cursor and text after it: bash 3.2 counts COMP_POINT in
    # bytes. Left of "--sorted" nothing is to be completed; "--so" gets its word.
    Case("sealprint été.tar --sorted", {"bash": "sealprint été.tar --sorted"},
         keys=("Left",) * 7 + ("Tab",)),
    Case("sealprint été.tar --so data.tar", {"bash": "sealprint été.tar --sorted data.tar"},
         keys=("Left",) * 9 + ("Tab",)),
    # Empty arrays are unset before bash 4.4: set -u must not end the completion.
    Case("sealprint da", {"bash": "sealprint data.tar"}, Digest("data.tar"), setup="set -u",
         undo="set +u"),
    Case("sealprint nothing", {"bash": "sealprint nothing"}, setup="set -u", undo="set +u"),
    # Where readline completes the plain file name itself: the common part of several names, and
    # the one name with its space. No file is offered after the file.
    Case("sealprint use", {"bash": "sealprint user"}),
    Case("sealprint no", {"bash": "sealprint notes.txt --sorted"}, Digest("notes.txt"),
         keys=("Tab", "-", "-", "s", "o", "Tab")),
    Case("sealprint x.tar o", "sealprint x.tar o", folder="one"),
    # Completion does the same in the middle of a longer command line.
    Case("echo x; sealprint my\\ ", {"bash": "echo x; sealprint my\\ data.tar"}),
    # A quoted or escaped "~" is a name's first character, not the home folder; the word keeps
    # the quoting it was typed in.
    Case("sealprint \\~", "sealprint \\~tilde.tar", Digest("~tilde.tar"), folder="tilde"),
    Case("sealprint '~t", "sealprint '~tilde.tar'", Digest("~tilde.tar"), folder="tilde"),
    Case('sealprint "~', 'sealprint "~tilde.tar"', Digest("~tilde.tar"), folder="tilde"),
    Case("sealprint `~", {"powershell": "sealprint '~tilde.tar'"}, Digest("~tilde.tar"),
         folder="tilde"),
    # After a quoted or escaped "~" the candidates are written back in the quoting typed (fish
    # reads them back with eval): none of a hostile name is run.
    *(Case(typed, lines, run, folder="tildes")
      for typed, lines in (("sealprint '~", {"*": None, "powershell": None}),
                           ('sealprint "~', {"*": None, "powershell": None}),
                           ("sealprint \\~", {"*": None}), ("sealprint `~", {"powershell": None}))
      for run in (NoFile("PWN"), Digest("~$(touch PWN) 'q'{a,b};x.tar"))),
    # "~" alone becomes the home folder, with no space after it.
    Case("sealprint ~", {"bash": "sealprint ~/my.tar"}, Digest("~/my.tar"),
         keys=("Tab", "m", "y", ".", "Tab")),
    # A name with a line feed below the home folder.
    Case("sealprint ~/lin", None, Digest("~/line\nhome.tar")),
    # An empty word, in each place where one is completed.
    Case("sealprint -- ", {"*": "sealprint -- only.tar", "powershell": "sealprint -- only.tar"},
         Digest("only.tar"), folder="one"),
    Case("sealprint ", {"*": None}, Shows("only.tar"), keys=("Tab", "Tab"), folder="one"),
    Case("sealprint --sorted ", {"*": None}, Shows("only.tar"), keys=("Tab", "Tab"),
         folder="one"),
    Case("sealprint completion ", {"*": None}, Shows("powershell"), keys=("Tab", "Tab")),
    Case("sealprint completion ", {"powershell": "sealprint completion bash"},
         Words(("sealprint", "completion", "bash"))),
    Case("sealprint --sorted ", {"powershell": "sealprint --sorted completion"}, folder="one"),
    # A name that begins with ":", which zsh's end marker also does.
    Case("sealprint :co", {"*": "sealprint :colon.tar", "powershell": "sealprint :colon.tar"},
         Digest(":colon.tar")),
    # Candidates that share nothing beyond the typed "-" ("./-dash.tar", "--exclude"): the "-"
    # stays.
    Case("sealprint -", {"zsh": "sealprint -"}),
    # The same in an open quote, whose opening quote is all that the candidates share
    # ("./completion", the command "completion", "cat.txt"; "./-x" beside the options).
    *(Case(typed, {"zsh": typed}, folder="few")
      for typed in ("sealprint 'c", 'sealprint "c', "sealprint $'c", "sealprint '-")),
    # Inside backquotes a word is read as on a line of its own.
    Case("echo `sealprint -e CaseF", {"zsh": "echo `sealprint -e CaseFile"}, folder="few"),
    Case("echo `sealprint CaseF", {"zsh": "echo `sealprint CaseFile `"}, Digest("CaseFile"),
         keys=("Tab", "`"), folder="few"),
    # A line continuation is no word, and a line feed in quotes parts no words.
    *(Case(typed, {"fish": None}, Digest("CaseFile"), folder="few")
      for typed in ("sealprint \\\nCaseF", "sealprint -e x \\\nCaseF",
                    'sealprint -e "a\nb" CaseF')),
    # PowerShell reads a program's output as UTF-8: it cannot carry that name, so none is
    # offered, and the word stays.
    Case("sealprint ba", {"powershell": "sealprint ba"}, folder="bad"),
    # Only sealprint's own script completes it, not what fish generated from a man page.
    Case("sealprint --no-d", {"fish": "sealprint --no-d"}),
    Case("sealprint --he", {"fish": "sealprint --help"}),
]


class Screen(NamedTuple):
    lines: tuple
    x: int
    y: int

    @property
    def text(self):
        return "\n".join(line.rstrip() for line in self.lines).rstrip()

    @property
    def cursor_line(self):
        return self.lines[self.y].rstrip() if self.y < len(self.lines) else ""


class Pane:
    def __init__(self, socket, env):
        self.socket = socket
        self.env = env

    def tmux(self, *args):
        result = subprocess.run(
            ["tmux", "-S", self.socket, "-f", "/dev/null", *args],
            env=self.env,
            capture_output=True,
            text=True,
        )
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def screen(self):
        # One tmux call, so that the cursor and the text belong together.
        output = self.tmux("display-message", "-p", "-t", "test", "#{cursor_x} #{cursor_y}", ";",
                           "capture-pane", "-p", "-t", "test")
        cursor, _, text = output.partition("\n")
        x, y = map(int, cursor.split())
        return Screen(tuple(text.split("\n")), x, y)

    def type(self, text):
        self.tmux("send-keys", "-t", "test", "-l", text)

    def press(self, *keys):
        self.tmux("send-keys", "-t", "test", *keys)

    def busy(self):
        """Whether the shell still runs a program (a completion's request, say): on a loaded
        machine the screen may stay the same for a while before a completion ends."""
        shell = self.tmux("display-message", "-p", "-t", "test", "#{pane_pid}").strip()
        tasks = f"/proc/{shell}/task"
        if os.path.isdir(tasks):
            for task in os.listdir(tasks):
                try:
                    with open(f"{tasks}/{task}/children") as children:
                        if children.read().strip():
                            return True
                except OSError:
                    pass
            return False
        return subprocess.run(["pgrep", "-P", shell], stdout=subprocess.DEVNULL).returncode == 0

    def wait_for(self, what, condition, settle=SETTLE, limit=TIMEOUT):
        """Waits until condition(screen) holds. Gives up once the screen has stayed the same for
        `settle` seconds (None: never) while the shell runs nothing, and after `limit` seconds in
        any case."""
        start = changed = time.monotonic()
        last = None
        while True:
            screen = self.screen()
            if condition(screen):
                return screen
            now = time.monotonic()
            if screen != last:
                last, changed = screen, now
            elif settle is not None and now - changed >= settle and not self.busy():
                reason = f"the screen stopped changing for {settle} s"
                break
            if now - start >= limit:
                reason = f"timed out after {limit} s"
                break
            time.sleep(0.05)
        raise AssertionError(f"{reason} without {what}; screen:\n{screen.text}")

    def quiet(self):
        """The screen once it has stayed the same for SETTLE seconds and the shell runs
        nothing."""
        start = changed = time.monotonic()
        last = self.screen()
        while time.monotonic() - changed < SETTLE or self.busy():
            if time.monotonic() - start >= TIMEOUT:
                raise AssertionError(f"the screen kept changing for {TIMEOUT} s:\n{last.text}")
            time.sleep(0.05)
            screen = self.screen()
            if screen != last:
                last, changed = screen, time.monotonic()
        return last

    def wait_for_prompt(self):
        # No case: a shell may be slow to come back from one (fish from Ctrl-C under load, a
        # shell busy with its start-up files while the other tests load the machine).
        self.wait_for("an empty prompt", lambda screen: screen.cursor_line == PROMPT, settle=None,
                      limit=3 * TIMEOUT)

    def cancel(self):
        """Throws the line away and clears the screen. Ctrl-C can reach a shell while a completion
        still runs, which it then stops instead of the line, so it is sent again if need be."""
        for _ in range(3):
            self.press("C-c")
            self.press("C-l")
            try:
                self.wait_for("an empty prompt", lambda screen: screen.cursor_line == PROMPT)
                return
            except AssertionError:
                pass
        self.wait_for_prompt()

    def run(self, command):
        """Runs a command and clears the screen after it."""
        self.type(command)
        self.press("Enter")
        self.press("C-l")
        self.wait_for_prompt()


# A UTF-8 locale that the system has: macOS has no C.UTF-8, Debian has no en_US.UTF-8 by default.
UTF8_LOCALE = "en_US.UTF-8" if sys.platform == "darwin" else "C.UTF-8"


def make_fixture(work):
    """The fixture folder and the home folder, with their files."""
    root = os.path.join(work, "files")
    home = os.path.join(work, "home")
    for folder in (home, *(os.path.join(root, name) for name in FOLDERS)):
        os.makedirs(folder, exist_ok=True)
    for path in FILES:
        with open(os.path.join(root, path), "w") as file:
            file.write(path + "\n")
    for name in HOME_FILES:
        with open(os.path.join(home, name), "w") as file:
            file.write(f"~/{name}\n")
    open(os.path.join(root, BAD_UTF8), "w").close()
    generated = os.path.join(home, ".local", "share", "fish", "generated_completions")
    os.makedirs(generated, exist_ok=True)
    with open(os.path.join(generated, "sealprint.fish"), "w") as file:
        file.write(GENERATED_FISH)
    return root, home


def environment(tool_dir, home):
    env = {key: value for key, value in os.environ.items() if not key.startswith("TMUX")}
    env.update(
        PATH=tool_dir + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
        HOME=home,
        ZDOTDIR=home,
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        HISTFILE=os.devnull,
        TERM="xterm-256color",
        LANG=UTF8_LOCALE,
    )
    return env



def expected_line(case, shell_name, family):
    """The case's line for the shell, None for the run alone, NOT_HERE to leave it out."""
    line = case.line
    if not isinstance(line, dict):
        return NOT_HERE if family == "powershell" else line
    families = (family, "bash") if family == "bash3" else (family,)
    for key in (shell_name, *families, "*" if family != "powershell" else None):
        if key in line:
            return line[key]
    return NOT_HERE


class Place(NamedTuple):
    """Where a case runs: its folder, the home folder, the program and its environment."""
    folder: str
    home: str
    case_folder: str
    program: str
    env: dict


def fixture_digest(place, path):
    return digest(path if path.startswith("~/") else os.path.normpath(
        os.path.join(place.case_folder, path)))


def read_list(text):
    """A list value's names as the program reads them: the first record of comma-separated
    fields with quotes; None when it is not one record."""
    try:
        records = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    except csv.Error:
        return None
    return records[0] if len(records) == 1 else None


def words_fault(expected, words, place):
    """What is wrong with the words that the line passes, or None."""
    if len(words) != len(expected):
        return f"the words are {words!r}"
    for want, word in zip(expected, words):
        if isinstance(want, Listed):
            if not word.startswith(want.prefix) or read_list(word[len(want.prefix):]) != want.names:
                return f"the words are {words!r}: {word!r} is not the list {want!r}"
        elif want != word:
            return f"the words are {words!r}"
    if any(isinstance(want, Listed) for want in expected):
        result = subprocess.run([place.program, *words[1:]], cwd=place.folder, env=place.env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=TIMEOUT)
        if "invalid argument" in result.stderr:
            return f"sealprint refuses the words {words!r}: {result.stderr.splitlines()[0]}"
    return None


# Put before the completed line, it prints each word that a program gets as <word>.
PRINT_WORDS = "printf '<%s>\\n' "


def printed_words(screen):
    """The words that PRINT_WORDS printed, once the prompt is back; else None."""
    lines = [line.rstrip() for line in screen.lines]
    starts = [row for row, line in enumerate(lines) if line.startswith("<sealprint>")]
    if not starts or PROMPT not in lines[starts[-1]:]:
        return None
    block = lines[starts[-1]: lines.index(PROMPT, starts[-1])]
    return re.findall(r"<(.*?)>\n", "\n".join(block) + "\n", re.S)


def check_run(run, pane, place):
    """Runs the completed line on the pane (or reads the screen) as the case's run says."""
    if isinstance(run, Digest):
        pane.press("Enter")
        pane.wait_for(f"the digest of {run.path!r}",
                      lambda screen: fixture_digest(place, run.path) in screen.text)
    elif isinstance(run, Writes):
        pane.press("Enter")
        into = os.path.join(place.folder, run.into)

        def written(_):
            try:
                with open(into) as file:
                    return fixture_digest(place, run.path) in file.read()
            except OSError:
                return False

        pane.wait_for(f"the digest of {run.path!r} in {run.into!r}", written)
        os.remove(into)
    elif isinstance(run, Words):
        pane.press("C-a")
        pane.type(PRINT_WORDS)
        pane.press("Enter")
        screen = pane.wait_for("the words", lambda screen: printed_words(screen) is not None)
        fault = words_fault(run.words, printed_words(screen), place)
        if fault:
            raise AssertionError(fault)
    elif isinstance(run, Shows):
        pane.wait_for(repr(run.text), lambda screen: run.text in screen.text)
    elif isinstance(run, NoFile):
        if os.path.lexists(os.path.join(place.folder, run.name)):
            raise AssertionError(f"{run.name!r} was created: the typed text was run")


def describe(case, line):
    keys = " ".join(case.keys)
    text = f"{case.typed!r} + {keys}"
    if line is not None:
        text += f" -> {line!r}"
    if case.run is not None:
        text += f", {case.run}"
    if case.folder:
        text += f" (in {case.folder}/)"
    return text


def check_shell(shell, tool_dir, folders, work):
    setup = shell.setup + "; " + (shell.load_installed(folders) if folders else shell.load)
    root, home = make_fixture(work)
    env = environment(tool_dir, home)
    pane = Pane(os.path.join(work, "tmux.socket"), env)
    pane.tmux("new-session", "-d", "-s", "test", "-x", "160", "-y", "40", "-c", root,
              shell.command)
    label = shell.name + (" (installed)" if folders else "")
    program = os.path.join(tool_dir, "sealprint")
    failures = []
    try:
        pane.type(setup + "; echo RE''ADY")
        pane.press("Enter")
        # Loading is no case: it may take its time.
        pane.wait_for("the script to load", lambda screen: "READY" in screen.lines, settle=None)
        pane.press("C-l")
        pane.wait_for_prompt()

        here = root
        for case in CASES:
            line = expected_line(case, shell.name, shell.family)
            if line is NOT_HERE:
                continue
            place = Place(os.path.join(root, case.folder), home, case.folder, program, env)
            if place.folder != here:
                pane.run(f"cd '{place.folder}'")
                here = place.folder
            if case.setup:
                pane.run(case.setup)
            what = describe(case, line)
            try:
                pane.type(case.typed)
                pane.press(*case.keys)
                if line == case.typed or (line is None and isinstance(case.run, NoFile)):
                    # Nothing to wait for: the answer is in once the screen is still.
                    screen = pane.quiet()
                    # The cursor too, when the keys leave it at the end: a blank added after
                    # the word would not show.
                    at_end = all(key == "Tab" for key in case.keys)
                    if line is not None and (screen.cursor_line != f"{PROMPT} {line}" or (
                            at_end and screen.x != len(f"{PROMPT} {line}"))):
                        raise AssertionError(f"the line is {screen.cursor_line!r}, the cursor in"
                                             f" column {screen.x}")
                elif line is not None:
                    pane.wait_for(repr(line),
                                  lambda screen: screen.cursor_line == f"{PROMPT} {line}")
                if case.run is not None:
                    check_run(case.run, pane, place)
                print(f"ok   {label}: {what}")
            except AssertionError as error:
                failures.append(f"{label}: {what}: {error}")
            pane.cancel()
            if case.undo:
                pane.run(case.undo)
    finally:
        pane.tmux("kill-server")
    return failures


# PowerShell's Tab as its console's Tab key does it: TabExpansion2 on the whole typed text, then
# the first candidate into the line. Complete-Typed gives the candidates and that line (none
# without a candidate). The oracle test drives PowerShell with it too.
POWERSHELL_TAB = r"""
function Complete-Typed([string] $typed) {
    $completion = TabExpansion2 -inputScript $typed -cursorColumn $typed.Length
    $found = @($completion.CompletionMatches)
    $line = $null
    if ($found.Count -gt 0) {
        $line = $typed.Substring(0, $completion.ReplacementIndex) + $found[0].CompletionText +
            $typed.Substring($completion.ReplacementIndex + $completion.ReplacementLength)
    }
    [pscustomobject]@{ found = $found; line = $line }
}
"""

# Completes each case and runs the completed line (after the printf prefix for Words). Reads the
# cases from the JSON file in its first argument; writes the results as JSON.
POWERSHELL_DRIVER = POWERSHELL_TAB + r"""
$cases = @(Get-Content -Raw -LiteralPath $args[0] | ConvertFrom-Json)
sealprint completion powershell | Out-String | Invoke-Expression
$results = foreach ($case in $cases) {
    Set-Location -LiteralPath $case.folder
    $tab = Complete-Typed $case.typed
    $line = $tab.line
    $output = $null
    if ($null -ne $line -and $case.run) {
        try {
            $output = Invoke-Expression ($case.prefix + $line) 2>&1 | Out-String
        } catch {
            $output = "$_"
        }
    }
    [pscustomobject]@{
        line = $line
        output = $output
        candidates = @($tab.found | ForEach-Object { "$($_.CompletionText)`t$($_.ToolTip)" })
    }
}
[pscustomobject]@{ version = $PSVersionTable.PSVersion.ToString(); results = @($results) } |
    ConvertTo-Json -Depth 4 -Compress
"""


def powershell_program():
    """The PowerShell that the cases run in, or None."""
    return (os.environ.get("SEALPRINT_TEST_POWERSHELL")
            or (INSTALLED_POWERSHELL if os.access(INSTALLED_POWERSHELL, os.X_OK) else None)
            or shutil.which("pwsh"))


def powershell_fault(case, line, result, place):
    """What is wrong with PowerShell's answer to the case, or None."""
    if line is not None and result["line"] != line:
        return f"the line is {result['line']!r}; the candidates: {result['candidates']!r}"
    run, output = case.run, result["output"] or ""
    if isinstance(run, Shows):
        if not any(run.text in candidate for candidate in result["candidates"]):
            return f"no candidate shows {run.text!r}: {result['candidates']!r}"
    elif isinstance(run, Digest):
        if fixture_digest(place, run.path) not in output:
            return f"running {result['line']!r} printed {output!r}"
    elif isinstance(run, Writes):
        into = os.path.join(place.folder, run.into)
        try:
            with open(into) as file:
                written = file.read()
            os.remove(into)
        except OSError as error:
            written = str(error)
        if fixture_digest(place, run.path) not in written:
            return f"running {result['line']!r} wrote {written!r}"
    elif isinstance(run, Words):
        return words_fault(run.words, re.findall(r"<(.*?)>\n", output, re.S), place)
    elif isinstance(run, NoFile):
        if os.path.lexists(os.path.join(place.folder, run.name)):
            return f"{run.name!r} was created: the typed text was run"
    return None


def check_powershell(pwsh, tool_dir, work):
    root, home = make_fixture(work)
    env = environment(tool_dir, home)
    env.update(POWERSHELL_TELEMETRY_OPTOUT="1", POWERSHELL_UPDATECHECK="Off")
    program = os.path.join(tool_dir, "sealprint")
    cases = []
    for case in CASES:
        line = expected_line(case, "powershell", "powershell")
        if line is not NOT_HERE:
            cases.append((case, line, Place(os.path.join(root, case.folder), home, case.folder,
                                            program, env)))
    requests = [{"typed": case.typed, "folder": place.folder,
                 "run": isinstance(case.run, (Digest, Writes, Words)),
                 "prefix": PRINT_WORDS if isinstance(case.run, Words) else ""}
                for case, _, place in cases]
    with open(os.path.join(work, "cases.json"), "w") as file:
        json.dump(requests, file)
    with open(os.path.join(work, "driver.ps1"), "w") as file:
        file.write(POWERSHELL_DRIVER)
    try:
        completed = subprocess.run(
            [pwsh, "-NoProfile", "-NonInteractive", "-File", os.path.join(work, "driver.ps1"),
             os.path.join(work, "cases.json")],
            cwd=root, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
            timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        return [f"powershell ({pwsh}): {error}"]
    try:
        answer = json.loads(completed.stdout)
    except json.JSONDecodeError:
        return [f"powershell ({pwsh}): no answer: {completed.stdout[-2000:]}"
                f"{completed.stderr[-2000:]}"]
    label = f"powershell {answer['version']}"
    failures = []
    for (case, line, place), result in zip(cases, answer["results"]):
        what = f"{case.typed!r} + TabExpansion2" + (f" -> {line!r}" if line is not None else "")
        if case.run is not None:
            what += f", {case.run}"
        fault = powershell_fault(case, line, result, place)
        if fault:
            failures.append(f"{label}: {what}: {fault}")
        else:
            print(f"ok   {label}: {what}")
    return failures


# A word longer than exec lets one argument or variable be (128 KiB on Linux) before the cursor.
LONG_WORD_SIZE = 140_000
LONG_LINE_SCRIPTS = {
    # An open quote: readline's own file names could not take the word, so the program answers.
    "bash": "long=$(printf '%0{size}d' 0); COMP_LINE=\"sealprint -e $long \\\"da\";"
            " COMP_POINT=${{#COMP_LINE}}; COMP_TYPE=9;"
            " COMP_WORDBREAKS=${{COMP_WORDBREAKS-$' \\t\\n\"\\'@><=;|&(:'}};"
            " _sealprint; printf '%s\\n' \"${{COMPREPLY[@]}}\"",
    # zsh completes only in its line editor: compadd, which only that can run, prints its names.
    "zsh": "compadd() {{ while [[ $1 != -- ]]; do shift; done; shift; print -rl -- \"$@\" }};"
           " words=(sealprint -e ${{(l:{size}::x:)}} da); CURRENT=4; PREFIX=da; _sealprint",
    "fish": "complete -C \"sealprint -e \"(string repeat -n {size} x)\" da\"",
    "powershell": "$l = 'sealprint -e ' + ('x' * {size}) + ' da';"
                  " (TabExpansion2 $l $l.Length).CompletionMatches | ForEach-Object CompletionText",
}
LOAD_POWERSHELL = "sealprint completion powershell | Out-String | Invoke-Expression"


def long_line_fault(family, command, setup, load, tool_dir, work):
    """Completion with a word before the cursor longer than exec can pass: the script must hand
    the program its request another way. None when data.tar is completed."""
    script = LONG_LINE_SCRIPTS["bash" if family == "bash3" else family].format(size=LONG_WORD_SIZE)
    folder = os.path.join(work, "long")
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, "data.tar"), "w").close()
    setup = setup.replace("bindkey -e", ":")
    result = subprocess.run([*command, "-c", f"{setup}; {load}; {script}"], cwd=folder,
                            env=environment(tool_dir, work), stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=6 * TIMEOUT)
    if result.stdout.split() != ["data.tar"]:
        return f"a word of {LONG_WORD_SIZE} bytes before the cursor: {result.stdout[-200:]!r}"
    return None


# The user's locale setting before completion, and what the shell and its programs see after.
LOCALE_CASES = [
    ("unset LC_ALL", f'1 LC_CTYPE="{UTF8_LOCALE}"'),
    (f"export LC_ALL={UTF8_LOCALE}", f'1 LC_CTYPE="{UTF8_LOCALE}"'),
    # One that is not installed: bash warns once when it is set and keeps the locale it had; the
    # completion leaves the shell in the C locale, as a shell started with that setting begins,
    # and no second warning may reach the screen.
    ("export LC_ALL=xx_YY.UTF-8 2>/dev/null", '2 LC_CTYPE="xx_YY.UTF-8"'),
]


def locale_fault(command, setup, load, tool_dir, work):
    """The bash script takes in the program's answer in the C locale: the user's locale must be
    back once completion is done, silently. None when it is."""
    folder = os.path.join(work, "locale")
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, "data.tar"), "w").close()
    for user_setting, expected in LOCALE_CASES:
        # An open quote, so that the program answers and the script takes the answer in.
        line = (f"{setup}; {load}; {user_setting}; COMP_LINE='sealprint \"da';"
                " COMP_POINT=${#COMP_LINE}; COMP_TYPE=9; _sealprint; x=$'\\xc3\\xa9';"
                " printf '%s\\n' \"${#COMPREPLY[@]} ${#x} $(locale 2>/dev/null | grep CTYPE)\"")
        result = subprocess.run([*command, "-c", line], cwd=folder,
                                env=environment(tool_dir, work), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=TIMEOUT)
        got = (result.stdout + result.stderr).strip()
        if got != f"1 {expected}":
            return f"after completion with {user_setting}: {got!r}, not {'1 ' + expected!r}"
    return None


def main():
    arguments = sys.argv[1:]
    folders = None
    if arguments[:1] == ["--installed"] and len(arguments) > 1:
        tool_dir = os.path.abspath(arguments[1])
        given = [argument.partition("=") for argument in arguments[2:]]
        folders = {shell: os.path.abspath(folder) for shell, _, folder in given if folder}
        arguments = [shell for shell, _, folder in given if not folder]
    elif arguments:
        tool_dir = os.path.abspath(arguments.pop(0))
    else:
        sys.exit("usage:" + __doc__.split("usage:", 1)[1].rstrip())
    notes = []
    shells = all_shells(notes)
    # No file of the program's is installed for PowerShell: it is tested from the program alone.
    with_powershell = folders is None and (not arguments or "powershell" in arguments)
    # A name selects a test by its name, the shell's name before "@", or its family.
    if arguments:
        known = {"powershell"} | {name for shell in shells for name in
                                  (shell.name, shell.name.split("@")[0], shell.family)}
        unknown = [name for name in arguments if name not in known]
        if unknown:
            sys.exit(f"FAIL: no test for {', '.join(unknown)}")
        shells = [shell for shell in shells if
                  {shell.name, shell.name.split("@")[0], shell.family} & set(arguments)]
    if not os.access(os.path.join(tool_dir, "sealprint"), os.X_OK):
        sys.exit(f"FAIL: no sealprint program in {tool_dir}")
    programs = ["tmux", *dict.fromkeys(shell.program for shell in shells)]
    missing = [program for program in programs if shutil.which(program) is None]
    if "tmux" in missing:
        shells = []

    failures = []
    for shell in shells:
        if shell.program in missing:
            continue
        # A session that stops answering between cases (seen once in a while on a loaded
        # machine, the line frozen after Ctrl-C) is started once more from the beginning. A case
        # that fails is never tried again: completion gives the same answer every time.
        for attempt in (1, 2):
            with tempfile.TemporaryDirectory(prefix="sealprint-shell-") as work:
                try:
                    failures += check_shell(shell, tool_dir, folders, work)
                    fault = None if folders else long_line_fault(
                        shell.family, shell.command.split(), shell.setup, shell.load, tool_dir,
                        work)
                    if fault:
                        failures.append(f"{shell.name}: {fault}")
                    if shell.family.startswith("bash") and not folders:
                        fault = locale_fault(shell.command.split(), shell.setup, shell.load,
                                             tool_dir, work)
                        if fault:
                            failures.append(f"{shell.name}: {fault}")
                    break
                except (AssertionError, RuntimeError) as error:
                    if attempt == 2:
                        failures.append(f"{shell.name}: {error}")
                    else:
                        notes.append(f"{shell.name}: the session stopped answering between cases"
                                     f" and was started again: {error}")
    if with_powershell:
        pwsh = powershell_program()
        if pwsh is None:
            notes.append("PowerShell: SKIPPED, no pwsh (scripts/test.sh installs it where dotnet"
                         " is; or set SEALPRINT_TEST_POWERSHELL)")
            # Asked for by name, it is what the run was for.
            if "powershell" in arguments:
                missing.append("pwsh")
        else:
            with tempfile.TemporaryDirectory(prefix="sealprint-powershell-") as work:
                failures += check_powershell(pwsh, tool_dir, work)
                fault = long_line_fault("powershell", [pwsh, "-NoProfile", "-NonInteractive"],
                                        "$null", LOAD_POWERSHELL, tool_dir, work)
                if fault:
                    failures.append(f"powershell: {fault}")
    for failure in failures:
        print(f"FAIL {failure}")
    for note in notes:
        print(f"note: {note}")
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not installed (scripts/test.sh installs them)")
    # 77: ctest's SKIP_RETURN_CODE for this test and install_test.sh.
    sys.exit(1 if failures else 77 if missing else 0)


if __name__ == "__main__":
    main()
