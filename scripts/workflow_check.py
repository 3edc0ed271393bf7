#!/usr/bin/env python3
"""Checks GitHub Actions workflows for what actionlint's WebAssembly build cannot run (shellcheck)
and for the rules that keep their jobs bounded and their tokens and pins in hand.

usage: workflow_check.py WORKFLOW...

- each `run:` block passes shellcheck in the shell that runs it: bash (a step's, a job's or the
  workflow's `shell`, msys2's too, and the default off Windows) or sh; others (pwsh, python) are
  not shell. `${{ }}` expressions, which GitHub replaces before the shell reads the script, are
  blanked first;
- every job has `timeout-minutes`: without one a hung job runs for 6 hours, holding its
  concurrency group all that time;
- every `actions/checkout` has `persist-credentials: false`, unless its job's token may write
  the repository's contents (`contents: write`), the one way a job here pushes: later steps
  then cannot use the token that the checkout kept;
- every action is pinned by the commit of a release with its tag in a comment
  (`uses: OWNER/NAME@COMMIT  # vX.Y.Z`), the form whose pin and comment Dependabot moves together;
- a workflow that pull requests run runs on pushes only to branches named in full: a push to a
  pull request's branch would run it twice, once for each event.

Each finding is one line, FILE:LINE[:COLUMN]: TEXT; the exit status is 1 when there is one.
"""

import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import yaml

kExpression = re.compile(r"\$\{\{.*?\}\}")
kPin = re.compile(r"\s*(?:-\s+)?uses:\s*[^@\s]+@[0-9a-f]{40}\s+#\s*v\d+(?:\.\d+)*\s*")
# The shells whose scripts shellcheck reads, by the first word of a `shell:` value.
kShellcheckShells = {"bash": "bash", "sh": "sh", "msys2": "bash"}


def mapping(node):
    """{key: value node} of a mapping node; {} for anything else."""
    if not isinstance(node, yaml.MappingNode):
        return {}
    return {key.value: value for key, value in node.value if isinstance(key, yaml.ScalarNode)}


def scalar(node):
    return node.value if isinstance(node, yaml.ScalarNode) else None


def sequence(node):
    return node.value if isinstance(node, yaml.SequenceNode) else []


class Workflow:
    def __init__(self, path):
        self.path = path
        self.text = Path(path).read_text(encoding="utf-8")
        self.lines = self.text.splitlines()
        self.root = mapping(yaml.compose(self.text, Loader=yaml.SafeLoader))
        self.findings = []
        # (shell, script, node, (first line, indent) or None): the run: blocks for shellcheck.
        self.scripts = []

    def finding(self, line, text, column=None):
        """A finding at a line of the file (from 1), and a column where one is known."""
        where = f"{self.path}:{line}" + ("" if column is None else f":{column}")
        self.findings.append((line, column or 0, f"{where}: {text}"))

    def finding_at(self, node, text):
        self.finding(node.start_mark.line + 1, text)

    def check(self):
        self.check_triggers()
        for name, job_node in mapping(self.root.get("jobs")).items():
            job = mapping(job_node)
            if "uses" in job:
                self.check_pin(job["uses"])
                continue
            if "timeout-minutes" not in job:
                self.finding_at(job_node, f"job {name} has no timeout-minutes")
            writes = self.may_write_contents(job)
            for step_node in sequence(job.get("steps")):
                step = mapping(step_node)
                if "uses" in step:
                    self.check_pin(step["uses"])
                    action = (scalar(step["uses"]) or "").split("@")[0]
                    if action == "actions/checkout" and not writes:
                        inputs = mapping(step.get("with"))
                        if scalar(inputs.get("persist-credentials")) != "false":
                            self.finding_at(step["uses"], f"job {name} writes no contents: "
                                            "its checkout takes persist-credentials: false")
                if "run" in step:
                    self.add_script(job, step)

    def check_triggers(self):
        on = self.root.get("on")
        if isinstance(on, yaml.MappingNode):
            events = mapping(on)
        else:
            events = {scalar(node): None for node in sequence(on) or ([on] if on else [])}
        if not {"pull_request", "pull_request_target"} & events.keys() or "push" not in events:
            return
        push = mapping(events["push"])
        branches = [scalar(node) for node in sequence(push.get("branches"))]
        runs_on_branches = "branches" in push or "branches-ignore" in push or not (
            "tags" in push or "tags-ignore" in push)
        patterns = not branches or any(re.search(r"[*?\[+!]", branch or "*") for branch in branches)
        if runs_on_branches and patterns:
            self.finding_at(on, "pull requests run this workflow, and so do pushes to branches "
                            "not named in full: a pull request's push runs it twice")

    def check_pin(self, node):
        action = scalar(node) or ""
        if action.startswith(("./", "docker://")):
            return
        if not kPin.fullmatch(self.lines[node.start_mark.line]):
            self.finding_at(node, f"{action} is not pinned as ACTION@COMMIT  # vX.Y.Z")

    def may_write_contents(self, job):
        permissions = job.get("permissions", self.root.get("permissions"))
        if scalar(permissions) == "write-all":
            return True
        return scalar(mapping(permissions).get("contents")) == "write"

    def add_script(self, job, step):
        shell = scalar(step.get("shell"))
        for defaults in (job.get("defaults"), self.root.get("defaults")):
            shell = shell or scalar(mapping(mapping(defaults).get("run")).get("shell"))
        if shell is None:
            runner = scalar(job.get("runs-on")) or ""
            shell = "pwsh" if "windows" in runner else "bash"
        dialect = kShellcheckShells.get((shell.split() or [""])[0])
        if dialect is None:
            return
        run = step["run"]
        script = kExpression.sub(lambda found: "_" * len(found.group(0)), scalar(run) or "")
        if run.style == "|":
            # A literal block keeps its lines: shellcheck's line and column are the file's.
            first = run.start_mark.line + 1
            line = self.lines[first] if first < len(self.lines) else ""
            place = (first, len(line) - len(line.lstrip(" ")))
        else:
            # Folded or on one line: only the step's line can be named.
            place = None
        self.scripts.append((dialect, script, run, place))


def shellcheck(workflows):
    """Findings of shellcheck in every run: block, each at its line of the workflow."""
    blocks = [(workflow, *script) for workflow in workflows for script in workflow.scripts]
    if not blocks:
        return
    with tempfile.TemporaryDirectory(prefix="workflow-check.") as folder:
        files = []
        for number, (_, dialect, script, _, _) in enumerate(blocks):
            file = Path(folder) / f"{number}.sh"
            # The directive takes the first line: the script's lines count from the second.
            file.write_text(f"# shellcheck shell={dialect}\n{script}", encoding="utf-8")
            files.append(str(file))
        try:
            done = subprocess.run(["shellcheck", "--norc", "--format=json1", *files],
                                  capture_output=True, text=True)
        except FileNotFoundError:
            sys.exit("workflow_check.py: shellcheck is not installed (Debian: apt-get install "
                     "shellcheck)")
        if done.returncode not in (0, 1):
            sys.exit(f"workflow_check.py: shellcheck failed: {done.stderr.strip()}")
        for comment in json.loads(done.stdout)["comments"]:
            workflow, _, _, run, place = blocks[int(Path(comment["file"]).stem)]
            text = f"shellcheck {comment['level']} SC{comment['code']}: {comment['message']}"
            if place is None:
                workflow.finding_at(run, text)
            else:
                first, indent = place
                workflow.finding(first + comment["line"] - 1, text, indent + comment["column"])


def main(paths):
    if not paths:
        sys.exit("usage: workflow_check.py WORKFLOW...")
    workflows = []
    for path in paths:
        try:
            workflows.append(Workflow(path))
        except (OSError, yaml.YAMLError) as error:
            sys.exit(f"workflow_check.py: {path}: {error}")
    for workflow in workflows:
        workflow.check()
    shellcheck(workflows)
    findings = [text for workflow in workflows for *_, text in sorted(workflow.findings)]
    for text in findings:
        print(text)
    if findings:
        sys.exit(1)
    print(f"ok   {len(workflows)} workflows")


if __name__ == "__main__":
    main(sys.argv[1:])
