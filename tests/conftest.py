"""Shared test helpers: the C library generator through ctypes, the seed an
operator will draw, and snapshots of the caller's arrays."""

import copy
import ctypes
import os
import subprocess
import sys
import textwrap

# The plotting operator draws with Matplotlib: tests use the non-interactive
# Agg backend, chosen before anything imports pyplot, so no window opens.
os.environ["MPLBACKEND"] = "Agg"

import numpy as np
import pytest

_libc = ctypes.CDLL(None)
_libc.srand.argtypes = [ctypes.c_uint]
_libc.srand.restype = None
_libc.rand.argtypes = []
_libc.rand.restype = ctypes.c_int

UNIT = 2.0 ** -31


class CRand:
    """The process's own C generator, as the numeric routines use it."""

    @staticmethod
    def seed(s):
        _libc.srand(s & 0xFFFFFFFF)

    @staticmethod
    def rand():
        return _libc.rand()

    def uniform(self, lb, span):
        """lb + u * span, evaluated as (rand() * span) * 2^-31 + lb."""
        return (float(self.rand()) * span) * UNIT + lb

    def below(self, n):
        return self.rand() % n


@pytest.fixture(autouse=True)
def _close_figures():
    """The plotting operator leaves its figures open, as a caller's
    animation needs; every test closes what it left behind."""
    yield
    pyplot = sys.modules.get("matplotlib.pyplot")
    if pyplot is not None:
        pyplot.close("all")


@pytest.fixture
def crand():
    return CRand()


def next_seed():
    """The seed that the next seeded operator call draws from NumPy's global
    generator, without consuming it."""
    state = np.random.get_state()
    seed = int(np.random.randint(2, 2147483647))
    np.random.set_state(state)
    return seed


def c_round(x):
    """C's round(): nearest integer, halves away from zero."""
    return float(np.copysign(np.floor(abs(x) + 0.5), x))


def snapshot(values):
    """Deep copies of every argument, to prove a call left them unchanged."""
    return [copy.deepcopy(v) for v in values]


def same(a, b):
    """Equality that treats NaN as equal and compares types and dtypes."""
    if isinstance(a, np.ndarray) or isinstance(b, np.ndarray):
        return (
            type(a) is type(b)
            and a.dtype == b.dtype
            and a.shape == b.shape
            and np.array_equal(a, b, equal_nan=a.dtype.kind in "fc")
        )
    if isinstance(a, (list, tuple)):
        return type(a) is type(b) and len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and isinstance(b, float) and np.isnan(a) and np.isnan(b):
        return True
    return a == b if a is not b else True


def run_isolated(code, timeout=120):
    """Runs `code` in a fresh interpreter, so that a crash fails a test instead
    of ending the run.  Returns the finished process."""
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True, timeout=timeout
    )
