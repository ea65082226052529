"""The property-based fuzz run of tests/fuzz_calls.py at a small budget:
generated calls of every public function of vemdar.core, each in a child
process that is watched for crashes, must raise only ordinary Python
exceptions, leave the caller's arrays byte-identical and stay within a
per-call time budget.  The same calls on every run (derandomized); the long
run is by hand (CONTRIBUTING.md)."""

import os
import subprocess
import sys

import pytest

pytest.importorskip("hypothesis")

FUZZ = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_calls.py")


def test_generated_calls_of_every_public_function():
    proc = subprocess.run(
        [sys.executable, FUZZ, "--calls", "40", "--derandomize", "-j", "2", "--budget", "20"],
        capture_output=True, text=True, timeout=900,
    )
    assert proc.returncode == 0, proc.stdout[-20000:] + proc.stderr[-5000:]
    assert "0 failed" in proc.stdout.splitlines()[-1]
