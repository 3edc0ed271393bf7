#!/usr/bin/env python3
"""Tab completion of sealprint in real interactive bash, zsh and fish.

Each shell runs in a detached tmux session on a private socket, with a clean
start-up and sealprint first on PATH. Keys are typed into the pane and the
screen is read back. With a folder of programs, the scripts are loaded as the
completion help says; with --installed, the shells find the installed files in
the folders given. bash runs twice: as it is and without compopt, as bash 3.2.

usage: completion_shell_test.py (SEALPRINT_DIR | --installed BIN_DIR BASH_DIR ZSH_DIR FISH_DIR)
       [SHELL...]
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 10.0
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
    " set -g fish_autosuggestion_enabled 0"
)


def load_installed_bash(folder, with_compopt):
    """bash-completion's loader finds the file when present; else it is sourced."""
    if with_compopt and os.path.exists(BASH_COMPLETION) and folder.endswith(BASH_COMPLETION_FOLDER):
        data = folder[: -len(BASH_COMPLETION_FOLDER)]
        return f"XDG_DATA_DIRS={data}; source {BASH_COMPLETION}"
    return f"source {folder}/sealprint"


# test name: (shell program, command line, prompt setup, loading the script's output,
#             loading the installed file from its folders)
SHELLS = {
    "bash": (
        "bash",
        "bash --norc --noprofile",
        "PS1='$ '",
        LOAD_BASH,
        lambda folders: load_installed_bash(folders["bash"], True),
    ),
    # As bash 3.2, which has no compopt.
    "bash-without-compopt": (
        "bash",
        "bash --norc --noprofile",
        "PS1='$ '; enable -n compopt",
        LOAD_BASH,
        lambda folders: load_installed_bash(folders["bash"], False),
    ),
    "zsh": (
        "zsh",
        "zsh -f",
        "PS1='$ '",
        "autoload -Uz compinit && compinit -u -D; source <(sealprint completion zsh)",
        lambda folders: f"fpath=({folders['zsh']} $fpath); autoload -Uz compinit && compinit -u -D",
    ),
    "fish": (
        "fish",
        "fish --no-config",
        FISH_PROMPT,
        "sealprint completion fish | source",
        lambda folders: f"set -p fish_complete_path {folders['fish']}",
    ),
}

FILES = ("data.tar", "notes.txt", "my data.tar", "codes.txt", "-dash.tar", "line\nfeed.tar")
FOLDERS = ("sub",)
DIGEST = hashlib.sha256(b"x\n").hexdigest()  # every file holds "x\n"

# typed text, expected cursor line after Tab
LINE_CASES = [
    ("sealprint --so", "sealprint --sorted"),
    ("sealprint da", "sealprint data.tar"),
    ("sealprint my", "sealprint my\\ data.tar"),
    ("sealprint su", "sealprint sub/"),
    ("sealprint completion ba", "sealprint completion bash"),
    ("sealprint com", "sealprint completion"),
    ("sealprint -e da", "sealprint -e data.tar"),
    ("sealprint -e my", "sealprint -e my\\ data.tar"),
    ("sealprint data.tar --so", "sealprint data.tar --sorted"),
    # Characters of several bytes before the cursor.
    ("sealprint été.tar --so", "sealprint été.tar --sorted"),
    # Quoted words reach the program without their quotes.
    ("sealprint '-e' da", "sealprint '-e' data.tar"),
    ("sealprint 'comp", "sealprint 'completion'"),
    ("sealprint \"my", 'sealprint "my data.tar"'),
    # A value joined by "=" is a file name too.
    ("sealprint --exclude=co", "sealprint --exclude=codes.txt"),
    ("sealprint data.tar --exclude=su", "sealprint data.tar --exclude=sub/"),
    # A file whose name begins with "-" where a file is wanted.
    ("sealprint -e -da", "sealprint -e -dash.tar"),
    ("sealprint -- -da", "sealprint -- -dash.tar"),
]

# Typed, completed with Tab and run: the one file whose name holds a line feed must be the
# whole completion, so that the program prints its digest.
RUN_CASE = "sealprint lin"

# Two Tabs list the ambiguous candidates; their descriptions must show.
LISTING_CASE = ("sealprint --", "Sort entries before calculating checksum")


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
        return self.tmux("capture-pane", "-p", "-t", "test").split("\n")

    def cursor_line(self):
        row = int(self.tmux("display-message", "-p", "-t", "test", "#{cursor_y}"))
        lines = self.screen()
        return lines[row].rstrip() if row < len(lines) else ""

    def type(self, text):
        self.tmux("send-keys", "-t", "test", "-l", text)

    def press(self, *keys):
        self.tmux("send-keys", "-t", "test", *keys)

    def wait_for(self, what, condition):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        screen = "\n".join(self.screen()).rstrip()
        raise AssertionError(f"timed out waiting for {what}; screen:\n{screen}")

    def wait_for_prompt(self):
        self.wait_for("an empty prompt", lambda: self.cursor_line() == PROMPT)


# A UTF-8 locale that the system has: macOS has no C.UTF-8, Debian has no en_US.UTF-8 by default.
UTF8_LOCALE = "en_US.UTF-8" if sys.platform == "darwin" else "C.UTF-8"


def check_shell(shell, tool_dir, folders, work):
    _, command, prompt_setup, from_output, from_file = SHELLS[shell]
    setup = prompt_setup + "; " + (from_file(folders) if folders else from_output)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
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
    folder = os.path.join(work, "files")
    os.makedirs(folder, exist_ok=True)
    for name in FOLDERS:
        os.makedirs(os.path.join(folder, name), exist_ok=True)
    for name in FILES:
        with open(os.path.join(folder, name), "w") as file:
            file.write("x\n")

    pane = Pane(os.path.join(work, "tmux.socket"), env)
    pane.tmux("new-session", "-d", "-s", "test", "-x", "160", "-y", "40", "-c", folder, command)
    source = " (installed)" if folders else ""
    failures = []

    def check(what, condition_what, condition):
        try:
            pane.wait_for(condition_what, condition)
            print(f"ok   {shell}{source}: {what}")
        except AssertionError as error:
            failures.append(f"{shell}{source}: {what}: {error}")

    try:
        pane.type(setup + "; echo RE''ADY")
        pane.press("Enter")
        pane.wait_for("the script to load", lambda: "READY" in pane.screen())
        pane.press("C-l")
        pane.wait_for_prompt()

        for typed, expected in LINE_CASES:
            pane.type(typed)
            pane.press("Tab")
            check(f"{typed!r} + Tab -> {expected!r}", repr(expected),
                  lambda: pane.cursor_line() == f"{PROMPT} {expected}")
            pane.press("C-c")
            pane.wait_for_prompt()

        pane.type(RUN_CASE)
        pane.press("Tab")
        pane.press("Enter")
        check(f"{RUN_CASE!r} + Tab, run: the digest of the file with a line feed in its name",
              "the digest", lambda: DIGEST in pane.screen())
        pane.press("C-l")
        pane.wait_for_prompt()

        typed, description = LISTING_CASE
        pane.type(typed)
        pane.press("Tab")
        pane.press("Tab")
        check(f"{typed!r} + Tab Tab lists the descriptions", repr(description),
              lambda: description in "\n".join(pane.screen()))
    finally:
        pane.tmux("kill-server")
    return failures


def main():
    arguments = sys.argv[1:]
    folders = None
    if arguments[:1] == ["--installed"] and len(arguments) > 4:
        tool_dir = os.path.abspath(arguments[1])
        folders = dict(zip(("bash", "zsh", "fish"), map(os.path.abspath, arguments[2:5])))
        arguments = arguments[5:]
    elif arguments:
        tool_dir = os.path.abspath(arguments.pop(0))
    else:
        sys.exit("usage:" + __doc__.split("usage:", 1)[1].rstrip())
    shells = arguments or list(SHELLS)
    unknown = [shell for shell in shells if shell not in SHELLS]
    if unknown:
        sys.exit(f"FAIL: no test for {', '.join(unknown)}")
    if not os.access(os.path.join(tool_dir, "sealprint"), os.X_OK):
        sys.exit(f"FAIL: no sealprint program in {tool_dir}")
    programs = ["tmux", *dict.fromkeys(SHELLS[shell][0] for shell in shells)]
    missing = [program for program in programs if shutil.which(program) is None]
    if "tmux" in missing:
        shells = []
    missing_note = f"SKIPPED: {', '.join(missing)} not installed (scripts/test.sh installs them)"

    failures = []
    for shell in shells:
        if SHELLS[shell][0] in missing:
            continue
        with tempfile.TemporaryDirectory(prefix=f"sealprint-{shell}-") as work:
            try:
                failures += check_shell(shell, tool_dir, folders, work)
            except (AssertionError, RuntimeError) as error:
                failures.append(f"{shell}: {error}")
    for failure in failures:
        print(f"FAIL {failure}")
    if missing:
        print(missing_note)
    # 77: ctest's SKIP_RETURN_CODE for this test and install_test.sh.
    sys.exit(1 if failures else 77 if missing else 0)


if __name__ == "__main__":
    main()
