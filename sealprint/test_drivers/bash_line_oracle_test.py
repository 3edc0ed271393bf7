#!/usr/bin/env python3
"""bash itself as the oracle for sealprint's reading of a bash line.

Random lines from the words of the bash_line fuzzer's vocabulary (quotes of every kind,
escapes, expansions, patterns, tildes, assignments, redirections, separators, non-ASCII and
invalid UTF-8) are read by the line reader (through the test program bash_line_words) and run
by each bash, the command replaced by a function that prints its arguments. Wherever the reader
calls every word readable, bash must pass exactly those words; an open quote at the end is closed
first, as readline closes it. The lines run with `eval` in an empty temporary folder, with PATH
naming no folder and HOME there too: every command word is that function, so an expansion can run
nothing but it.

bash is the one first on PATH and every bash named in SEALPRINT_TEST_BASH (":"-separated paths).

usage: bash_line_oracle_test.py BASH_LINE_WORDS [--seconds S] [--lines N] [--seed N]
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

# Pieces of a word, from the fuzzer's alphabet: its word breaks, the quote openings, the
# characters that make a word unreadable, and plain text.
PIECES = (
    "a", "b", "x y", "é", "\xff", "'", '"', "$'", '$"', "\\", "\\'", '\\"', "\\\\", "\\ ", "\\\n",
    "$'\\x41'", "$'\\''", "$'\\n'", "=", ":", "@", ",", "~", "~/", "~root", "a=", "a=~", "$x",
    "${x}", "$(f a)", "`f b`", "*", "?", "[a]", "!", "{a,b}", "{", "}", "#", "%", "^", "<(:)",
    "\t", "x:~", "-", "--", "-e",
)
# What may stand between two words.
BETWEEN = (" ", " ", " ", "  ", "\t", " > out ", " 2>out ", " >>out ", " <&0 ", " 2>&1 ")
# What may end one command before the next (not "|": the two sides' calls would race).
SEPARATORS = (" ; ", "\n", " && ")

# Each line runs in eval, with a DEBUG trap that writes every command it runs before it runs it,
# so that only a line whose last command is f is compared: the pieces can make a line feed that
# begins another command (an escaped backslash before a line continuation's). An error on the
# standard error ("\3") leaves the line out too.
BASH_SCRIPT = r"""
exec 3>&1
f() { printf '\1' >&3; [ $# -eq 0 ] || printf '%s\0' "$@" >&3; }
while IFS= read -r -d '' line; do
    printf '\2'
    eval "trap 'printf \"\\4%s\\0\" \"\$BASH_COMMAND\" >&3' DEBUG; $line" </dev/null >/dev/null 2>"$1"
    trap - DEBUG
    [ -s "$1" ] && printf '\3'
done
"""


def random_line(rng):
    def words():
        count = rng.randint(1, 4)
        text = ""
        for index in range(count):
            text += rng.choice(BETWEEN) if index else " "
            text += "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 4)))
        return text

    commands = ["f" + words() for _ in range(rng.choice((1, 1, 1, 2)))]
    line = "".join(command + rng.choice(SEPARATORS) for command in commands[:-1])
    return line + commands[-1] + rng.choice(("", " ", "".join(rng.sample(PIECES, 2))))


def reader_words(program, lines):
    """The reader's words for each line (None where it reads no line or an unreadable word),
    and the quote that closes each line."""
    data = "".join(line + "\0" for line in lines).encode("utf-8", "surrogateescape")
    output = subprocess.run([program], input=data, capture_output=True, check=True).stdout
    answers = []
    for record in output.split(b"\1")[: len(lines)]:
        if record == b"-":
            answers.append((None, ""))
            continue
        *words, closing = record[1:].split(b"\0")
        answers.append(([os.fsdecode(word) for word in words], os.fsdecode(closing)))
    return answers


def bash_words(bash, lines, folder):
    """bash's words for each line: those of its last call of f, or None when it made none or
    said something on its standard error."""
    data = "".join(line + "\0" for line in lines).encode("utf-8", "surrogateescape")
    output = subprocess.run(
        [bash, "--norc", "--noprofile", "-c", BASH_SCRIPT, "bash", os.path.join(folder, ".errors")],
        input=data, capture_output=True,
        cwd=folder, env={"PATH": os.path.join(folder, "nothing"), "HOME": folder, "LC_ALL": "C"},
        timeout=600).stdout
    answers = []
    for record in output.split(b"\2")[1:]:
        commands = record.split(b"\4")
        last = commands[-2] if len(commands) > 2 else b""  # the last one is "trap - DEBUG"
        command, _, calls = last.partition(b"\0")
        calls = calls.split(b"\1")
        if record.endswith(b"\3") or not re.match(rb"f( |$)", command) or len(calls) != 2:
            answers.append(None)
        else:
            answers.append([os.fsdecode(word) for word in calls[1].split(b"\0")[:-1]])
    return answers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--lines", type=int, default=0, help="stop after this many lines")
    parser.add_argument("--seed", type=int, default=None)
    arguments = parser.parse_args()
    seed = arguments.seed if arguments.seed is not None else random.randrange(2**32)
    rng = random.Random(seed)
    bashes = [shutil.which("bash")] + [path for path in
                                       os.environ.get("SEALPRINT_TEST_BASH", "").split(":") if path]
    deadline = time.monotonic() + arguments.seconds
    counts = {bash: [0, 0] for bash in bashes}  # lines run, lines compared
    failures = []
    total = 0
    with tempfile.TemporaryDirectory(prefix="sealprint-bash-lines-") as folder:
        while time.monotonic() < deadline and (not arguments.lines or total < arguments.lines):
            batch = [random_line(rng) for _ in range(500)]
            total += len(batch)
            answers = reader_words(arguments.program, batch)
            for bash in bashes:
                run = [line + closing for line, (_, closing) in zip(batch, answers)]
                for line, (words, closing), theirs in zip(batch, answers,
                                                          bash_words(bash, run, folder)):
                    counts[bash][0] += 1
                    if words is None or theirs is None:
                        continue
                    current = words[-1]
                    if current == "" and closing == "":
                        # Nothing typed of the cursor's word, or an empty quoted one: only a
                        # blank before the cursor tells.
                        if not line.endswith((" ", "\t")):
                            continue
                        words = words[:-1]
                    counts[bash][1] += 1
                    if words != theirs:
                        failures.append(f"{bash}: {line!r}: the reader finds {words!r},"
                                        f" bash passes {theirs!r}")
    for bash, (run, compared) in counts.items():
        print(f"{bash}: {run} lines run, {compared} of them read whole by the reader and compared")
    for failure in failures[:50]:
        print(f"FAIL {failure}")
    if failures:
        print(f"{len(failures)} lines differ (seed {seed}: --seed {seed} repeats the run)")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
