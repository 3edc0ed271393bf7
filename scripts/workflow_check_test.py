#!/usr/bin/env python3
"""Checks scripts/workflow_check.py on broken copies of a small workflow that passes it.

usage: workflow_check_test.py [unittest options]

shellcheck itself reads the run: blocks; what is checked here is that each block reaches it in
its own shell, with the findings at the workflow's lines, and that each rule fails on its fault.
"""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

kCheck = Path(__file__).resolve().parent / "workflow_check.py"
kCheckout = "actions/checkout@3d3c42e5aac5ba805825da76410c181273ba90b1  # v7.0.1"
kWorkflow = f"""---
name: example
on:
  push:
    branches: [main]
  pull_request:
permissions:
  contents: read
jobs:
  build:
    runs-on: ubuntu-latest
    timeout-minutes: 10
    steps:
      - uses: {kCheckout}
        with:
          persist-credentials: false
      - run: |
          echo ${{{{ github.ref }}}}
          count=$(nproc)
          echo "$count"
      - run: echo "${{{{ github.sha }}}}"
  push:
    runs-on: ubuntu-latest
    timeout-minutes: 10
    permissions:
      contents: write
    steps:
      - uses: {kCheckout}
      - run: git push origin HEAD:refs/heads/example
  windows:
    runs-on: windows-latest
    timeout-minutes: 10
    steps:
      - run: if ($env:CI) {{ Write-Output "PowerShell, not shell" }}
      - shell: msys2 {{0}}
        run: echo "$MSYSTEM"
"""


class WorkflowCheck(unittest.TestCase):
    """Each case: the edits to the passing workflow, and the lines workflow_check.py must print
    ({path} the workflow's); no lines: it passes."""

    kCases = [
        ("the workflow as it is", [], []),
        ("a hidden failure in a literal block, at its line and column",
         [('count=$(nproc)\n          echo "$count"', 'export COUNT="$(nproc)"')],
         ["{path}:19:18: shellcheck warning SC2155: Declare and assign separately to avoid "
          "masking return values."]),
        ("a block on one line, at the step's line",
         [('run: echo "${{ github.sha }}"', "run: cd build && rm -rf *")],
         ["{path}:21: shellcheck info SC2035: Use ./*glob* or -- *glob* so names with dashes "
          "won't become options."]),
        ("msys2's bash", [('echo "$MSYSTEM"', "echo $MSYSTEM")],
         ["{path}:36: shellcheck info SC2086: Double quote to prevent globbing and word "
          "splitting."]),
        ("a job's default shell, sh",
         [("    runs-on: windows-latest\n",
           "    runs-on: ubuntu-latest\n    defaults:\n      run:\n        shell: sh\n"),
          ("      - run: if ($env:CI)", "      - run: '[[ -n $CI ]]'\n      - shell: pwsh\n"
           "        run: if ($env:CI)")],
         ["{path}:37: shellcheck warning SC3010: In POSIX sh, [[ ]] is undefined."]),
        ("a job without a time limit", [("    timeout-minutes: 10\n    steps:\n      - run: if",
                                          "    steps:\n      - run: if")],
         ["{path}:31: job windows has no timeout-minutes"]),
        ("a checkout that keeps its credentials in a job that writes nothing",
         [("        with:\n          persist-credentials: false\n", "")],
         ["{path}:14: job build writes no contents: its checkout takes "
          "persist-credentials: false"]),
        ("the same with the workflow's permissions, which the job takes",
         [("permissions:\n  contents: read\n", "permissions: read-all\n"),
          ("    permissions:\n      contents: write\n", "")],
         ["{path}:25: job push writes no contents: its checkout takes "
          "persist-credentials: false"]),
        ("a pin by tag, and one without its tag",
         [(f"      - uses: {kCheckout}\n        with:",
           "      - uses: actions/checkout@v7\n        with:"),
          (f"      - uses: {kCheckout}\n      - run: git push",
           "      - uses: actions/checkout@3d3c42e5aac5ba805825da76410c181273ba90b1\n"
           "      - run: git push")],
         ["{path}:14: actions/checkout@v7 is not pinned as ACTION@COMMIT  # vX.Y.Z",
          "{path}:28: actions/checkout@3d3c42e5aac5ba805825da76410c181273ba90b1 is not pinned "
          "as ACTION@COMMIT  # vX.Y.Z"]),
        ("pushes to every branch", [("branches: [main]", 'branches: ["**"]')],
         ["{path}:4: pull requests run this workflow, and so do pushes to branches not named in "
          "full: a pull request's push runs it twice"]),
        ("pushes with no filter", [("  push:\n    branches: [main]\n", "  push:\n")],
         ["{path}:4: pull requests run this workflow, and so do pushes to branches not named in "
          "full: a pull request's push runs it twice"]),
        ("pushes to all but one branch", [("branches: [main]", "branches-ignore: [main]")],
         ["{path}:4: pull requests run this workflow, and so do pushes to branches not named in "
          "full: a pull request's push runs it twice"]),
        ("pushes of tags alone", [("branches: [main]", 'tags: ["v*"]')], []),
        ("pushes alone, to every branch", [("  push:\n    branches: [main]\n", "  push:\n"),
                                           ("  pull_request:\n", "")], []),
        ("the events as a list", [("  push:\n    branches: [main]\n  pull_request:\n",
                                   "  - push\n  - pull_request\n")],
         ["{path}:4: pull requests run this workflow, and so do pushes to branches not named in "
          "full: a pull request's push runs it twice"]),
    ]

    def test_cases(self):
        with tempfile.TemporaryDirectory(prefix="workflow-check-test.") as folder:
            for number, (name, edits, lines) in enumerate(self.kCases):
                with self.subTest(name):
                    text = kWorkflow
                    for old, new in edits:
                        self.assertEqual(text.count(old), 1, old)
                        text = text.replace(old, new)
                    path = Path(folder) / f"{number}.yml"
                    path.write_text(text)
                    done = subprocess.run([sys.executable, str(kCheck), str(path)],
                                          capture_output=True, text=True)
                    self.assertEqual(done.stderr, "")
                    expected = [line.format(path=path) for line in lines] or ["ok   1 workflows"]
                    self.assertEqual(done.stdout.splitlines(), expected)
                    self.assertEqual(done.returncode, 1 if lines else 0)


if __name__ == "__main__":
    unittest.main()
