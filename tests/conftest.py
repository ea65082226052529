"""Shared test helpers: the C library generator through ctypes and the
replay of a seeded call against its reference, the seed an operator will
draw, the operators' RuntimeError, snapshots of the caller's arrays, isolated runs, the peak
memory of a call and the platform conditions of the address-space tests."""

import copy
import ctypes
import importlib
import math
import os
import re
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

# A NaN with its sign bit set (what inf - inf gives on x86-64); NumPy sorts
# it last, as every NaN, and groups it with them.
NEG_NAN = math.copysign(math.nan, -1)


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


# Where replay puts the C generator before the call and before the reference.
PROBE_SEED = 20240517


def replay(call, reference, draws=8):
    """Runs `call()`, then `reference()`, each from the same C generator state,
    and asserts that both leave the generator in the same state: the next
    `draws` rand() values after the call equal those after the reference's
    own draws.  The number of draws is part of an operator's contract (an
    unseeded operator, or the caller, continues from where it stopped), so a
    call that skips or adds a draw fails here even when its result matches.
    Starting both from PROBE_SEED also catches a call that draws without
    seeding, or seeds when the reference does not.  Returns (got, expected).

    The reference replays the draws through CRand (the same process-wide
    generator); the seed it needs is taken with next_seed() before the call."""
    CRand.seed(PROBE_SEED)
    got = call()
    after_call = [CRand.rand() for _ in range(draws)]
    CRand.seed(PROBE_SEED)
    expected = reference()
    after_reference = [CRand.rand() for _ in range(draws)]
    assert after_call == after_reference, "the call left the C generator elsewhere than its reference did"
    return got, expected


def unit():
    """One rand() value as a fraction of 2^31, in [0, 1)."""
    return CRand.rand() * UNIT


def next_seed():
    """The seed that the next seeded operator call draws from NumPy's global
    generator, without consuming it."""
    state = np.random.get_state()
    seed = int(np.random.randint(2, 2147483647))
    np.random.set_state(state)
    return seed


def seed_after_one_draw(np_seed):
    """next_seed() once NumPy's generator, seeded with `np_seed`, has given
    exactly one seed: what a call that drew its one seed leaves behind."""
    np.random.seed(np_seed)
    np.random.randint(2, 2147483647)
    return next_seed()


def raises_message(message):
    """pytest.raises for exactly the RuntimeError whose whole message is
    `message` (nothing before or after it, not even a newline)."""
    return pytest.raises(RuntimeError, match=r"\A" + re.escape(message) + r"\Z")


def raises_error(module, text):
    """pytest.raises for exactly the RuntimeError that `module` raises with
    `text`: "error in <module>: <text>"."""
    return raises_message(f"error in {module}: {text}")


def _short(text, limit=40):
    return text if len(text) <= limit else text[: limit - 3] + "..."


def pytest_make_parametrize_id(config, val, argname):
    """Readable ids for table rows whose values pytest would only number
    (arrays, lists, functions, exception classes), so a failing row names its
    case."""
    if isinstance(val, np.ndarray):
        values = np.array2string(val.ravel()[:6], separator=",", threshold=6).replace(" ", "")
        shape = "x".join(map(str, val.shape)) or "0d"
        return _short(f"{val.dtype.name}[{shape}]{values}{'...' if val.size > 6 else ''}", 60)
    if isinstance(val, type):
        return val.__name__
    if callable(val) and hasattr(val, "__name__"):
        return val.__name__
    if isinstance(val, (list, tuple, dict, float, np.generic)) or val is None:
        return _short(repr(val).replace(" ", ""))
    return None


def c_round(x):
    """C's round(): the nearest integer, halves away from zero, the sign kept
    (-0.0 for -0.3), NaN and infinities unchanged.  Exact for every double:
    x - trunc(x) is exact, where floor(|x| + 0.5) would round
    0.49999999999999994 up to 1.  A scalar gives a float, an array an array
    of its shape."""
    a = np.asarray(x, dtype=np.float64)
    with np.errstate(invalid="ignore"):
        whole = np.trunc(a)
        up = np.abs(a - whole) >= 0.5
    r = np.copysign(np.abs(whole) + up, a)
    return float(r) if r.ndim == 0 else r


def bits_equal(a, b):
    """Same dtype, shape and bytes (tells -0.0 from 0.0 and NaN payloads)."""
    a, b = np.ascontiguousarray(a), np.ascontiguousarray(b)
    return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()


def operator(name):
    """The operator `name` from its own extension module."""
    return getattr(importlib.import_module(f"vemdar.core.{name}"), name)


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


_PEAK = """
import gc
{setup}
def status(key):
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith(key + ":"))
gc.collect()
before = status("VmRSS")
try:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
except OSError:
    print("unmeasured")
    raise SystemExit
result = {call}
print(status("VmHWM") - before)
"""


def sparse_cv_setup(n, m, seed):
    """Source that makes X, an n x m uniform matrix, and CV, two columns of
    which every 97th row violates the second: for peak_growth's setup."""
    return f"""
        import numpy as np
        rng = np.random.default_rng({seed})
        X = rng.random(({n}, {m}))
        CV = np.zeros(({n}, 2))
        CV[::97, 1] = 1 + rng.random(len(CV[::97]))
    """


def peak_growth(setup, call):
    """The bytes by which the peak resident size grows while the expression
    `call` runs, in a fresh interpreter after the source `setup` (which
    should make the same call once on a small input, so that what it loads
    is resident before).  Skips the test where the peak cannot be reset.
    Linux only: a test using it carries @needs_address_limit."""
    proc = run_isolated(_PEAK.format(setup=textwrap.dedent(setup), call=call))
    assert proc.returncode == 0, proc.stderr[-3000:]
    if proc.stdout.split() == ["unmeasured"]:
        pytest.skip("the peak resident size cannot be reset here")
    return int(proc.stdout)


# Source that leaves the interpreter running it without Matplotlib, as where
# the `plot` extra is not installed: every import of it fails as a missing
# module would.
HIDE_MATPLOTLIB = """
import importlib.abc, sys

class Hidden(importlib.abc.MetaPathFinder):
    def find_spec(self, name, path=None, target=None):
        if name.partition(".")[0] in ("matplotlib", "mpl_toolkits"):
            raise ModuleNotFoundError(f"No module named {name!r}", name=name)
        return None

sys.meta_path.insert(0, Hidden())
"""


_SANITIZER_RUNTIMES = ("libasan", "libtsan", "libmsan", "libhwasan", "libubsan", "libclang_rt.")


def _sanitizer_loaded():
    if any(name in os.environ.get("LD_PRELOAD", "") for name in _SANITIZER_RUNTIMES):
        return True
    try:
        with open("/proc/self/maps") as f:
            maps = f.read()
    except OSError:
        return False
    return any(name in maps for name in _SANITIZER_RUNTIMES)


def _address_limit_missing():
    """Why a test cannot lower the address-space limit and read the process
    size here, or None when it can."""
    try:
        import resource
    except ImportError:
        return "no resource module"
    if not sys.platform.startswith("linux") or not hasattr(resource, "RLIMIT_AS"):
        return "RLIMIT_AS is enforced on Linux only"
    if not os.path.exists("/proc/self/statm"):
        return "no /proc/self/statm"
    if _sanitizer_loaded():
        return "a sanitizer runtime reserves more address space than the limit allows"
    return None


# For the tests that lower RLIMIT_AS (and read /proc/self/statm) to make an
# allocation fail.
needs_address_limit = pytest.mark.skipif(_address_limit_missing() is not None,
                                         reason=str(_address_limit_missing()))
