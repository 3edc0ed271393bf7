#!/usr/bin/env python3
"""Tab completion of sealprint in real interactive bash, zsh and fish.

Each shell runs in a detached tmux session on a private socket, with a clean
start-up and sealprint first on PATH. Keys are typed into the pane and the
screen is read back. With a folder of programs, the scripts are loaded as the
completion help says; with --prefix, the shells find the installed files there.

usage: completion_shell_test.py (SEALPRINT_DIR | --prefix PREFIX) [SHELL...]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 10.0
PROMPT = "$"

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# shell: (command line, prompt setup, loading the script's output, loading the installed file)
SHELLS = {
    "bash": (
        "bash --norc --noprofile",
        "PS1='$ '",
        # bash 3.2 (macOS's /bin/bash) cannot source a process substitution.
        'if ((BASH_VERSINFO[0] < 4)); then eval "$(sealprint completion bash)";'
        " else source <(sealprint completion bash); fi",
        # bash-completion's loader finds the file when present; else it is sourced.
        f"if [ -r {BASH_COMPLETION} ]; then XDG_DATA_DIRS={{prefix}}/share; source {BASH_COMPLETION};"
        " else source {prefix}/share/bash-completion/completions/sealprint; fi",
    ),
    "zsh": (
        "zsh -f",
        "PS1='$ '",
        "autoload -Uz compinit && compinit -u -D; source <(sealprint completion zsh)",
        "fpath=({prefix}/share/zsh/site-functions $fpath); autoload -Uz compinit && compinit -u -D",
    ),
    "fish": (
        "fish --no-config",
        "function fish_prompt; echo -n '$ '; end; set -g fish_greeting;"
        " set -g fish_autosuggestion_enabled 0",
        "sealprint completion fish | source",
        "set -p fish_complete_path {prefix}/share/fish/vendor_completions.d",
    ),
}

# typed text, expected cursor line after Tab
LINE_CASES = [
    ("sealprint --so", "sealprint --sorted"),
    ("sealprint da", "sealprint data.tar"),
    ("sealprint my", "sealprint my\\ data.tar"),
    ("sealprint su", "sealprint sub/"),
    ("sealprint completion ba", "sealprint completion bash"),
    ("sealprint co", "sealprint completion"),
    ("sealprint -e da", "sealprint -e data.tar"),
    ("sealprint data.tar --so", "sealprint data.tar --sorted"),
]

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


def check_shell(shell, tool_dir, prefix, work):
    command, prompt_setup, from_output, from_file = SHELLS[shell]
    setup = prompt_setup + "; " + (from_file.format(prefix=prefix) if prefix else from_output)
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
        LANG="C.UTF-8",
    )
    folder = os.path.join(work, "files")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(os.path.join(folder, "sub"), exist_ok=True)
    for name in ("data.tar", "notes.txt", "my data.tar"):
        with open(os.path.join(folder, name), "w") as file:
            file.write("x\n")

    pane = Pane(os.path.join(work, "tmux.socket"), env)
    pane.tmux("new-session", "-d", "-s", "test", "-x", "160", "-y", "40", "-c", folder, command)
    source = " (installed)" if prefix else ""
    failures = []
    try:
        pane.type(setup + "; echo RE''ADY")
        pane.press("Enter")
        pane.wait_for("the script to load", lambda: "READY" in pane.screen())
        pane.press("C-l")
        pane.wait_for_prompt()

        for typed, expected in LINE_CASES:
            pane.type(typed)
            pane.press("Tab")
            try:
                pane.wait_for(repr(expected), lambda: pane.cursor_line() == f"{PROMPT} {expected}")
                print(f"ok   {shell}{source}: {typed!r} + Tab -> {expected!r}")
            except AssertionError as error:
                failures.append(f"{shell}: {typed!r} + Tab: {error}")
            pane.press("C-c")
            pane.wait_for_prompt()

        typed, description = LISTING_CASE
        pane.type(typed)
        pane.press("Tab")
        pane.press("Tab")
        try:
            pane.wait_for(repr(description), lambda: description in "\n".join(pane.screen()))
            print(f"ok   {shell}{source}: {typed!r} + Tab Tab lists the descriptions")
        except AssertionError as error:
            failures.append(f"{shell}: {typed!r} + Tab Tab: {error}")
    finally:
        pane.tmux("kill-server")
    return failures


def main():
    arguments = sys.argv[1:]
    prefix = None
    if arguments[:1] == ["--prefix"] and len(arguments) > 1:
        prefix = os.path.abspath(arguments[1])
        tool_dir = os.path.join(prefix, "bin")
        arguments = arguments[2:]
    elif arguments:
        tool_dir = os.path.abspath(arguments.pop(0))
    else:
        sys.exit(__doc__.strip().splitlines()[-1])
    shells = arguments or list(SHELLS)
    unknown = [shell for shell in shells if shell not in SHELLS]
    if unknown:
        sys.exit(f"FAIL: no test for {', '.join(unknown)}")
    if not os.access(os.path.join(tool_dir, "sealprint"), os.X_OK):
        sys.exit(f"FAIL: no sealprint program in {tool_dir}")
    missing = [program for program in ["tmux", *shells] if shutil.which(program) is None]
    if "tmux" in missing:
        shells = []
    missing_note = f"SKIPPED: {', '.join(missing)} not installed (scripts/test.sh installs them)"

    failures = []
    for shell in shells:
        if shell in missing:
            continue
        with tempfile.TemporaryDirectory(prefix=f"sealprint-{shell}-") as work:
            try:
                failures += check_shell(shell, tool_dir, prefix, work)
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
