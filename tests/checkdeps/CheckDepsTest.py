#!/usr/bin/env python3
"""The graph check on a fixture of two libraries: it passes on the true
graph and fails, saying exactly what is wrong, on a planted include and a
planted cycle.

    CheckDepsTest.py <check-deps.py> <work folder>
"""
import shutil
import subprocess
import sys
from pathlib import Path

CASES = [
    # (name, cmake options, exit code, the check's error output)
    ("true graph", [], 0, ""),
    ("include of a target not depended on", ["-DPLANT_WRONG_INCLUDE=ON"], 1,
     'check-deps: low/Planted.cpp: includes "high/High.h" of target high, '
     "but its target low does not depend on it\n"),
    ("cycle", ["-DPLANT_CYCLE=ON"], 1,
     "check-deps: the target graph has a cycle: high -> low -> high\n"),
]


def main():
    script, work = Path(sys.argv[1]), Path(sys.argv[2])
    fixture = Path(__file__).resolve().parent / "fixture"
    failures = 0
    for name, options, code, errors in CASES:
        build = work / name.replace(" ", "-")
        shutil.rmtree(build, ignore_errors=True)
        subprocess.run(["cmake", "-S", fixture, "-B", build, *options], check=True,
                       stdout=subprocess.DEVNULL)
        run = subprocess.run([sys.executable, script, "--source", fixture, "--build", build],
                             capture_output=True, text=True)
        if run.returncode != code or run.stderr != errors:
            failures += 1
            print(f"FAILED {name}: exit {run.returncode} (expected {code})\n"
                  f"  error output:    {run.stderr!r}\n  expected output: {errors!r}")
        else:
            print(f"ok {name}: exit {run.returncode}\n{run.stdout}{run.stderr}", end="")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
