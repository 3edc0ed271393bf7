#!/usr/bin/env python3
"""Plans scripts/include_check.sh's clang-tidy runs: which compile database checks which file.

usage: include_check_plan.py OUTPUT_FOLDER PRESET...

Reads the named presets' compile databases (build/PRESET/compile_commands.json) and the tracked C++
files (git ls-files), writes OUTPUT_FOLDER/PRESET/compile_commands.json with one entry per file
to check, and prints "OUTPUT_FOLDER/PRESET<TAB>FILE" per file. Each source is checked once, with
the command of the build that compiles it for its platform; each header as a translation unit
of its own, with the command of a source that includes it, since the check only looks at the
main file. A tracked file that no database reaches fails the plan, unless kNotChecked says why.
"""

import json
import os
import re
import shlex
import subprocess
import sys

# A file goes to the first preset named on the command line that compiles it, unless a rule here
# names one of them: the build that the file's own platform uses. The Apple adapter against the
# Darwin headers (the native build compiles it against a stand-in), the fuzzers with the clang
# that fuzzes them (the native build replays them with g++).
kPresetRules = ((re.compile(r"_apple\.(cpp|h)$"), "macos"), (re.compile(r"_fuzz\.cpp$"), "fuzz"))
# Tracked C++ files that no preset compiles, each with the reason it is not checked.
kNotChecked = {}

kInclude = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def fail(message):
    print(f"include_check: {message}", file=sys.stderr)
    sys.exit(1)


def tracked_files():
    listed = subprocess.run(["git", "ls-files", "-z", "*.cpp", "*.h"], check=True,
                            capture_output=True, text=True).stdout
    return [name for name in listed.split("\0") if name]


def read_database(preset):
    """The preset's entries by repository-relative file, the first of each file's commands."""
    path = os.path.join("build", preset, "compile_commands.json")
    if not os.path.exists(path):
        fail(f"{path} is missing: configure the preset with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON")
    root = os.getcwd()
    entries = {}
    with open(path) as database:
        for entry in json.load(database):
            arguments = entry.get("arguments") or shlex.split(entry["command"])
            file = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
            entries.setdefault(file, {"directory": entry["directory"], "arguments": arguments,
                                      "file": os.path.join(root, file)})
    return entries


def zig_target_arguments(entry):
    """What zig's clang is given for the macOS target: the triple, the Darwin and libc++ header
    folders and libc++'s configuration macros, read from zig's own cc1 command (-###)."""
    arguments = entry["arguments"] + ["-###"]
    result = subprocess.run(arguments, cwd=entry["directory"], capture_output=True, text=True)
    cc1 = next((line for line in result.stderr.splitlines() if '"-cc1"' in line), None)
    if result.returncode != 0 or cc1 is None:
        fail(f"cannot read zig's target flags ({shlex.join(arguments)}):\n{result.stderr}")
    words = shlex.split(cc1)
    target = ["--target=" + words[words.index("-triple") + 1], "-nostdinc"]
    for index, word in enumerate(words[:-1]):
        if word in ("-isystem", "-D"):
            target += [word, words[index + 1]]
    return target


def preset_arguments(preset, entry):
    """Arguments for clang-tidy's own clang to see an entry as the preset's compiler does."""
    if preset == "windows":
        return ["--target=x86_64-w64-mingw32"]
    if preset == "macos":
        return zig_target_arguments(entry)
    return []


def check_command(preset, entry, file, header):
    """The entry's command for FILE: clang's driver, the preset's target, no -Werror (the build's
    warnings are the build's business; the check's diagnostics are errors by .clang-tidy)."""
    source = entry["file"]
    arguments = ["clang++"] + preset_arguments(preset, entry)
    named = False
    for argument in entry["arguments"][1:]:
        if argument == source or os.path.join(entry["directory"], argument) == source:
            arguments += (["-x", "c++-header"] if header else []) + [file]
            named = True
        else:
            arguments.append(argument)
    if not named:
        fail(f"the command for {source} does not name it: {shlex.join(entry['arguments'])}")
    arguments += ["-Wno-error", "-Wno-unknown-warning-option"]
    return {"directory": entry["directory"], "arguments": arguments, "file": file}


def includers(files):
    """For each tracked header, the tracked files that include it, by name within the tree."""
    by_name = {}
    for file in files:
        if file.endswith(".h"):
            by_name.setdefault(os.path.basename(file), []).append(file)
    result = {}
    for file in files:
        with open(file, encoding="utf-8") as text:
            for name in kInclude.findall(text.read()):
                for header in by_name.get(os.path.basename(name), []):
                    if header.endswith(name):
                        result.setdefault(header, []).append(file)
    return result


def preferred_presets(file, presets):
    for pattern, preset in kPresetRules:
        if pattern.search(file) and preset in presets:
            return [preset]
    return presets


def main():
    if len(sys.argv) < 3:
        fail("usage: include_check_plan.py OUTPUT_FOLDER PRESET...")
    output, all_presets = sys.argv[1], sys.argv[2:]
    files = tracked_files()
    databases = {preset: read_database(preset) for preset in all_presets}
    included_by = includers(files)
    plans = {preset: [] for preset in all_presets}
    unchecked = []

    def source_entry(source, presets):
        return next(((p, databases[p][source]) for p in presets if source in databases[p]), None)

    def header_entry(header, presets, seen):
        # A source that includes the header, else one that includes a header that does.
        for includer in included_by.get(header, []):
            found = (source_entry(includer, presets) if includer.endswith(".cpp")
                     else None if includer in seen
                     else header_entry(includer, presets, seen | {includer}))
            if found:
                return found
        return None

    for file in files:
        if file in kNotChecked:
            continue
        header = file.endswith(".h")
        presets = preferred_presets(file, all_presets)
        if header:
            # The first preset in which a source that includes the header is compiled.
            found = next(filter(None, (header_entry(file, [p], {file}) for p in presets)), None)
        else:
            found = source_entry(file, presets)
        if not found:
            unchecked.append(file)
            continue
        preset, entry = found
        plans[preset].append(check_command(preset, entry, os.path.abspath(file), header))

    if unchecked:
        fail("no compile database checks these files; build them in a preset or list them in "
             "kNotChecked with the reason:\n  " + "\n  ".join(unchecked))
    stale = sorted(set(kNotChecked) - set(files))
    if stale:
        fail("kNotChecked lists files that are not tracked: " + ", ".join(stale))
    for preset, entries in plans.items():
        folder = os.path.join(output, preset)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "compile_commands.json"), "w") as database:
            json.dump(entries, database, indent=1)
        for entry in entries:
            print(f"{folder}\t{entry['file']}")


if __name__ == "__main__":
    main()
