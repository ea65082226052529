"""Property-based fuzzing of every public function of vemdar.core.

Each call starts from an argument list that works (the OPERATORS table of
test_robustness.py, plus the extra public functions below) and replaces up
to three arguments with generated ones: other dtypes (object, complex, bool,
float16, int8, big-endian, ...), 0-size, 1-D, 3-D and 0-d arrays,
Fortran-order, strided, read-only and misaligned views, NaN, inf and huge
values, huge and negative integers, lists, None, strings, and ndarray
subclasses whose methods, properties and NumPy overrides lie (a `reshape`,
`__getitem__`, `__iter__`, `min`, `copy`, `shape`, `__array_function__`, ...
that returns fewer or more elements than it should, another type, or the
array itself).  Every call must

- raise nothing but an ordinary Python exception (never SystemError, whose
  cause is a C-level error return without an exception, or the reverse),
- not crash the interpreter (the calls run in child processes watched by
  this script, which reports the call that was running when one died),
- leave every array and list the caller passed byte-identical (data, shape,
  strides, dtype, writeable flag; list items by identity), and
- finish within a time budget.

Usage (run from anywhere; exit status 0 when every function passed):

    python tests/fuzz_calls.py --calls 10000 -j 4            the long run
    python tests/fuzz_calls.py --calls 20 --derandomize      what CI runs
    python tests/fuzz_calls.py --calls 500 tour rangesow     some functions

tools/sanitize.sh --fuzz 10000 -j 4 runs the long run under AddressSanitizer
and UndefinedBehaviorSanitizer.
"""

import argparse
import faulthandler
import importlib
import json
import logging
import os
import pkgutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

os.environ.setdefault("MPLBACKEND", "Agg")

import numpy as np  # noqa: E402

# ------------------------------------------------------------ base calls

# The public functions that are not a module's own operator, with a call
# that works ("module.function").
EXTRA_CALLS = {
    "simplexpts.comb": lambda: [7, 3],
    "nichepick.cos_simularity": lambda: [np.array([[1.0, 2.0], [3.0, 4.0], [0.5, 1.0]]),
                                         np.array([[1.0, 0.0], [0.0, 1.0]]), False],
    "guidepick.cos_spanmeter": lambda: [np.array([[1.0, 2.0], [3.0, 4.0], [0.5, 1.0]]),
                                        np.array([[1.0, 0.0], [0.0, 1.0]]), True],
    "guidepick.cos_simularity_self_and_modify_the_eye_elements":
        lambda: [np.array([[1.0, 2.0], [3.0, 4.0], [0.5, 1.0]]), False],
}

# Arguments whose legitimate values make a call slow or blocking by design;
# these positions get only the values listed (plus the valid one), never
# the general pool:
# - frontdraw's `interval` goes to Matplotlib's pause, which waits without
#   end for a pause of zero or less and (all but) forever for inf or a huge
#   number.
# - breedjolt's `Gradient` is the number of draws per gene: a huge valid
#   value is a long call by contract.
# - A size (SIZE_POSITIONS: Nind, Lind, Nsel, Dim, NUM, Div, the tournament
#   size, PopSizes, MutN, NSel/MSel) makes as large a result, or as many
#   draws, as it says: only small, negative and fractional sizes and ones no
#   array can have (2**63 and more) are tried there, and arrays of them
#   keep their values (no huge entries, no scaling).
SMALL_ONLY = {
    ("frontdraw", 5): [0.001, 1e-4, "x", [0.001]],
    # saveFlag: saving draws the figure again at 600 dpi, seconds per call.
    ("frontdraw", 2): [False, None, 0, 0.0, np.bool_(False), np.array(0)],
    ("breedjolt", 5): [0, 1, 2, 7, -1, 0.5, -2.5, None, "x", 2**31, -2**31 - 1, 2**64],
    # comb is math.factorial's quotient for any integers: a huge n is a
    # factorial of billions of digits.
    ("simplexpts.comb", 0): [0, 1, 2, 5, 20, 170, 171, 400, -1, 2.5, None, "x", np.int64(9), np.array(4)],
    ("simplexpts.comb", 1): [0, 1, 2, 5, 20, 170, 171, 400, -1, 2.5, None, "x", np.int64(9), np.array(4)],
}
SIZE_POSITIONS = {
    "bitsow": (0, 1), "mixsow": (0,), "intsow": (0,), "realsow": (0,), "permsow": (0,), "popsow": (1,),
    "simplexpts": (0, 1, 2), "gridpts": (0, 1),
    "wheelpick": (1,), "combpick": (1,), "duelpick": (1,), "tour": (1, 2), "keepbout": (1, 2),
    "copypick": (1,), "crownpick": (1,), "permpick": (1,), "blindpick": (1,), "selecting": (2, 3),
    "herdpick": (2, 3), "migrate": (0,), "orderjolt": (4,),
}
# (2**31 is a legitimate size where a module takes any Python int: 2**31
# picks of blindpick are a 16 GiB result.)
SIZE_VALUES = [0, 1, 2, 3, 5, 8, -1, -7, 2.5, -2**31 - 1, 2**63, 2**64, -2**64]

# Functions whose calls may take this many budgets: frontdraw draws a whole
# Matplotlib figure (a 3-D one, a long label), seconds under a sanitizer.
SLOW_FUNCTIONS = {"frontdraw": 6}

# Memory a child process may take beyond what it holds after its imports:
# an allocation past it is MemoryError (an address-space limit, or under
# AddressSanitizer its own allocation limits), never the machine's memory.
CHILD_MEMORY_MIB = 4096


def public_functions():
    """Every public function of vemdar.core: name -> callable."""
    import vemdar.core as core

    found = {}
    for info in pkgutil.iter_modules(core.__path__):
        module = importlib.import_module(f"vemdar.core.{info.name}")
        for attr in dir(module):
            f = getattr(module, attr)
            if attr.startswith("_") or not callable(f) or getattr(f, "__module__", None) != module.__name__:
                continue
            found[info.name if attr == info.name else f"{info.name}.{attr}"] = f
    return found


def base_calls():
    from test_robustness import OPERATORS

    calls = dict(OPERATORS)
    calls.update(EXTRA_CALLS)
    return calls


# ---------------------------------------------------------- lying arrays

class Lie(Exception):
    """What a lying method raises."""


def _plain(a):
    return np.asarray(a) if isinstance(a, np.ndarray) else a


def lie(result, kind, original):
    """`result`, falsified as `kind` says."""
    if kind == "raise":
        raise Lie("a lying method")
    if kind == "none":
        return None
    if kind == "self":
        return original
    if isinstance(result, tuple) or isinstance(result, list):
        seq = list(result)
        if kind == "smaller":
            return type(result)(max(x - 1, 0) if isinstance(x, int) else x for x in seq)
        if kind in ("short", "fewer_rows", "empty"):
            seq = seq[:-1] if kind != "empty" else []
        elif kind in ("long", "more_rows"):
            seq = seq + seq[:1] + [7]
        return type(result)(seq)
    if not isinstance(result, np.ndarray):
        result = np.asarray(result)
    r = _plain(result)
    if kind == "short":
        return r.ravel()[: max(r.size - 1, 0)]
    if kind == "fewer_rows":
        return r[:-1] if r.ndim else r.ravel()[:0]
    if kind == "long":
        return np.concatenate([r.ravel(), r.ravel(), np.ones(3, r.dtype)])
    if kind == "more_rows":
        return np.concatenate([r, r, r]) if r.ndim else np.repeat(r, 5)
    if kind == "scalar":
        return r.ravel()[0] if r.size else 0
    if kind == "empty":
        return r.ravel()[:0]
    if kind == "object":
        return r.astype(object)
    if kind == "bigger":
        return np.zeros(tuple(s + 2 for s in r.shape) or (3,), r.dtype)
    if kind == "smaller":
        return r[tuple(slice(0, max(s - 1, 0)) for s in r.shape)]
    return result


LIE_METHODS = ("reshape", "__getitem__", "min", "max", "sum", "cumsum", "argsort", "argmax", "ravel", "flatten",
               "copy", "astype", "tolist", "any", "all", "__array_function__", "__array_ufunc__", "__iter__",
               "__len__", "shape", "ndim", "T", "dtype", "size")
LIE_KINDS = ("short", "smaller", "fewer_rows", "long", "more_rows", "scalar", "empty", "object", "bigger", "self", "none",
             "raise")


def _method(name, kind):
    real = getattr(np.ndarray, name)

    def method(self, *args, **kwargs):
        return lie(real(self, *args, **kwargs), kind, self)

    method.__name__ = name
    return method


def liar_class(lies):
    """An ndarray subclass whose listed methods lie."""
    body = {}
    for name, kind in lies:
        if name == "__array_function__":
            def array_function(self, func, types, args, kwargs, _kind=kind):
                return lie(np.ndarray.__array_function__(self, func, types, args, kwargs), _kind, self)
            body[name] = array_function
        elif name == "__array_ufunc__":
            def array_ufunc(self, ufunc, method, *inputs, _kind=kind, **kwargs):
                inputs = [_plain(x) for x in inputs]
                if "out" in kwargs:
                    kwargs["out"] = tuple(_plain(x) for x in kwargs["out"])
                return lie(getattr(ufunc, method)(*inputs, **kwargs), _kind, self)
            body[name] = array_ufunc
        elif name == "__iter__":
            def iterate(self, _kind=kind):
                items = list(np.ndarray.__iter__(self))
                if _kind == "raise":
                    raise Lie("a lying iterator")
                if _kind in ("short", "fewer_rows"):
                    items = items[:-1]
                elif _kind in ("long", "more_rows", "bigger"):
                    items = items + items[:1] * 3 + [np.float64(7.0)]
                elif _kind == "empty":
                    items = []
                return iter(items)
            body[name] = iterate
        elif name == "__len__":
            def length(self, _kind=kind):
                n = np.ndarray.__len__(self)
                if _kind == "raise":
                    raise Lie("a lying length")
                return {"short": max(n - 1, 0), "fewer_rows": 0, "long": n + 1, "more_rows": n + 5,
                        "bigger": 2**31 + 3}.get(_kind, n)
            body[name] = length
        elif name in ("shape", "ndim", "T", "dtype", "size"):
            real = getattr(np.ndarray, name)

            def prop(self, _real=real, _kind=kind, _name=name):
                value = _real.__get__(self)
                if _kind == "raise":
                    raise Lie("a lying property")
                if _name == "ndim":
                    return {"short": value - 1, "long": value + 1, "empty": 0, "bigger": 3}.get(_kind, value)
                if _name == "size":
                    return {"short": max(value - 1, 0), "long": value + 1, "empty": 0, "bigger": value * 9 + 1}.get(
                        _kind, value)
                if _name == "dtype":
                    return np.dtype(object) if _kind in ("object", "short") else np.dtype(np.float64)
                if _name == "shape" and _kind == "bigger":
                    return tuple(s + 2 for s in value)
                if _name == "shape" and _kind == "long":
                    return tuple(s + 1 for s in value)
                return lie(value, _kind, self)
            body[name] = property(prop)
        else:
            body[name] = _method(name, kind)
    return type("Liar", (np.ndarray,), body)


# ---------------------------------------------------------- building

DTYPES = ("object", "complex128", "bool", "float16", "int8", "uint8", "int32", "int64", "float32", "float64",
          ">f8", ">i4", "U3", "uint64")
SPECIALS = (float("nan"), float("inf"), float("-inf"), 1e308, -1e308, 2.0**31, -2.0**31 - 1, 2**40, -1, 0, 1e-310)
SCALARS = (None, True, False, 0, 1, 2, 3, -1, -2, 2**31 - 1, -2**31, 2**31, -2**31 - 1, 2**63, 2**64, -2**64,
           0.5, -0.5, 1.0, 1e308, float("nan"), float("inf"), float("-inf"), "x", "", b"", [], (), {},
           np.int8(-1), np.float16("nan"), 1 + 1j, np.bool_(True), np.int64(2), np.float64(0.7), [1, 2], [[1.0]],
           np.array(3), np.array([]), np.zeros((2, 0)), object())


def _as_array(value):
    if isinstance(value, np.ndarray):
        return value
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return np.asarray(value)


def _unaligned(a, keep):
    a = np.asarray(a)
    if a.dtype.hasobject:
        return a
    raw = bytearray(a.nbytes + 1)
    keep.append(raw)
    moved = np.frombuffer(raw, dtype=a.dtype, offset=1, count=a.size).reshape(a.shape)
    moved[...] = a
    return moved


def apply(op, value, keep):
    """One transformation of an argument value."""
    kind = op[0]
    if kind == "tolist":
        return _as_array(value).tolist()
    if kind == "tuple":
        return tuple(value) if isinstance(value, list) else value
    if kind == "liar":
        a = _as_array(value)
        return np.asarray(a).view(liar_class(op[1]))
    a = _as_array(value)
    if kind == "dtype":
        return a.astype(op[1])
    if kind == "fortran":
        return np.asfortranarray(a)
    if kind == "strided":
        wide = np.repeat(a, 2, axis=-1) if a.ndim else a
        return wide[..., ::2] if a.ndim else a
    if kind == "reversed":
        return a[::-1] if a.ndim else a
    if kind == "unaligned":
        return _unaligned(a, keep)
    if kind == "readonly":
        a = np.array(a)
        a.flags.writeable = False
        return a
    if kind == "broadcast":
        return np.broadcast_to(a, (2,) + a.shape) if a.size < 64 else a
    if kind == "transpose":
        return a.T
    if kind == "ravel":
        return a.ravel()
    if kind == "add_axis":
        return a[..., None]
    if kind == "zero_rows":
        return a[:0]
    if kind == "zero_cols":
        return a[:, :0] if a.ndim >= 2 else a[:0]
    if kind == "rows":
        return a[: op[1]]
    if kind == "cols":
        return a[:, : op[1]] if a.ndim >= 2 else a
    if kind == "repeat":
        return np.concatenate([a] * op[1]) if a.ndim else np.repeat(a, op[1])
    if kind == "item0d":
        return np.array(a.ravel()[0]) if a.size else np.array(0.0)
    if kind == "special":
        b = np.array(a, dtype=np.result_type(a, np.asarray(op[1]))) if a.dtype.kind not in "OUS" else np.array(a)
        if b.size:
            b.flat[op[2] % b.size] = op[1]
        return b
    if kind == "scale":
        with np.errstate(all="ignore"):
            return a * op[1]
    if kind == "same":
        b = np.array(a)
        if b.size:
            b[...] = b.flat[0]
        return b
    return value


def fresh_array(form):
    shape, dtype, fill, seed = form
    rng = np.random.default_rng(seed)
    size = int(np.prod(shape)) if shape else 1
    if fill == "small":
        values = rng.integers(-3, 9, size)
    elif fill == "bits":
        values = rng.integers(0, 2, size)
    elif fill == "unit":
        values = rng.random(size)
    elif fill == "normal":
        values = rng.normal(0, 3, size)
    else:  # "specials"
        values = rng.choice(np.array(SPECIALS[:8], dtype=float), size)
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        return values.reshape(shape).astype(dtype)


def build_value(form, base, keep):
    kind = form[0]
    if kind == "keep":
        return base
    if kind == "value":
        return form[1]
    if kind == "array":
        return fresh_array(form[1])
    if kind == "xform":
        value = base
        for op in form[1]:
            try:
                with warnings.catch_warnings(), np.errstate(all="ignore"):
                    warnings.simplefilter("ignore")
                    value = apply(op, value, keep)
            except Exception:
                pass  # an op that does not apply to this value leaves it
        return value
    if kind == "item" and isinstance(base, list) and base:
        items = list(base)
        items[form[1] % len(items)] = build_value(form[2], items[form[1] % len(items)], keep)
        return items
    if kind == "listop" and isinstance(base, list):
        if form[1] == "drop":
            return base[:-1]
        if form[1] == "dup":
            return base + base[-1:]
        if form[1] == "none_item":
            return base[:-1] + [None] if base else [None]
        if form[1] == "empty":
            return []
    return base


def build_args(name, recipe, keep):
    args = base_calls()[name]()
    changes, count = recipe
    for position, form in changes:
        args[position] = build_value(form, args[position], keep)
    return args[:count]


# ---------------------------------------------------------- strategies

def strategies():
    from hypothesis import strategies as st

    strings = sorted({v for make in base_calls().values() for v in make() if isinstance(v, str)}
                     | {"RI", "BG", "P", "I", "R", "euclidean", "cosine", "x", "", "static", "dynamic", "tour"}
                     | {n.split(".")[0] for n in base_calls()})

    shapes = st.lists(st.integers(0, 5), min_size=0, max_size=3).map(tuple)
    fresh = st.tuples(shapes, st.sampled_from(DTYPES),
                      st.sampled_from(("small", "bits", "unit", "normal", "specials")), st.integers(0, 2**16))
    lies = st.lists(st.tuples(st.sampled_from(LIE_METHODS), st.sampled_from(LIE_KINDS)), min_size=1, max_size=3)
    op = st.one_of(
        st.tuples(st.just("dtype"), st.sampled_from(DTYPES)),
        st.sampled_from([(k,) for k in ("fortran", "strided", "reversed", "unaligned", "readonly", "broadcast",
                                        "transpose", "ravel", "add_axis", "zero_rows", "zero_cols", "item0d",
                                        "tolist", "tuple", "same")]),
        st.tuples(st.sampled_from(("rows", "cols", "repeat")), st.integers(0, 3)),
        st.tuples(st.just("special"), st.sampled_from(SPECIALS), st.integers(0, 100)),
        st.tuples(st.just("scale"), st.sampled_from((-1, 0, 1e300, 2**20, -2**31))),
        st.tuples(st.just("liar"), lies.map(tuple)),
    )
    xform = st.tuples(st.just("xform"), st.lists(op, min_size=1, max_size=3).map(tuple))
    liar = st.tuples(st.just("xform"), st.tuples(st.tuples(st.just("liar"), lies.map(tuple))))

    def general(depth):
        options = [
            st.tuples(st.just("value"), st.sampled_from(SCALARS)),
            st.tuples(st.just("value"), st.integers(-3, 12)),
            st.tuples(st.just("value"), st.sampled_from(strings)),
            st.tuples(st.just("array"), fresh),
            xform, xform, liar,
            st.tuples(st.just("listop"), st.sampled_from(("drop", "dup", "none_item", "empty"))),
        ]
        if depth:
            options.append(st.tuples(st.just("item"), st.integers(0, 4), general(depth - 1)))
        return st.one_of(options)

    any_value = general(1)
    size_value = st.tuples(st.just("value"), st.sampled_from(SIZE_VALUES))

    def sized_as_it_says(form):
        # No scaled or special values, and no lie about arithmetic at a size:
        # a NUM whose power is itself asks gridpts for NUM ** Dim points.
        return not any(o[0] in ("scale", "special") or
                       (o[0] == "liar" and any(method == "__array_ufunc__" for method, _ in o[1]))
                       for o in form[1])

    def call(name):
        n = len(base_calls()[name]())

        def form_for(position):
            if (name, position) in SMALL_ONLY:
                return st.tuples(st.just("value"), st.sampled_from(SMALL_ONLY[(name, position)]))
            if position in SIZE_POSITIONS.get(name, ()):
                return st.one_of(size_value, xform.filter(sized_as_it_says))
            return any_value

        change = st.integers(0, max(n - 1, 0)).flatmap(lambda p: st.tuples(st.just(p), form_for(p)))
        changes = st.lists(change, min_size=0, max_size=3, unique_by=lambda c: c[0]).map(tuple)
        # Mostly the full argument list; sometimes the trailing defaults.
        count = st.one_of(st.just(n), st.just(n), st.just(n), st.integers(0, n))
        return st.tuples(changes, count)

    return call


# ---------------------------------------------------------- checking

def _arrays(value, found, seen):
    if id(value) in seen:
        return
    seen.add(id(value))
    if isinstance(value, np.ndarray):
        plain = np.asarray(value)
        found.append((value, plain.shape, plain.strides, plain.dtype, plain.flags.writeable,
                      plain.tobytes() if plain.dtype.hasobject is False else [id(x) for x in plain.ravel()]))
    elif isinstance(value, (list, tuple)):
        found.append((value, list(value)))
        for item in value:
            _arrays(item, found, seen)
    elif isinstance(value, dict):
        found.append((value, dict(value)))
        for item in value.values():
            _arrays(item, found, seen)


def snapshot(args, keep):
    found = []
    _arrays(args, found, set())
    return found, [(raw, bytes(raw)) for raw in keep]


def changed(snap):
    """A description of the first argument the call changed, or None."""
    found, raws = snap
    for entry in found:
        value = entry[0]
        if isinstance(value, np.ndarray):
            plain = np.asarray(value)
            now = (plain.shape, plain.strides, plain.dtype, plain.flags.writeable,
                   plain.tobytes() if plain.dtype.hasobject is False else [id(x) for x in plain.ravel()])
            if now != entry[1:]:
                return f"an array argument changed: {entry[1:4]} -> {now[:3]}"
        elif isinstance(value, dict):
            if dict(value) != entry[1]:
                return "a dict argument changed"
        elif len(value) != len(entry[1]) or any(a is not b for a, b in zip(value, entry[1])):
            return "a list argument changed"
    for raw, before in raws:
        if bytes(raw) != before:
            return "the buffer under a misaligned view changed"
    return None


def _system_error(exc):
    while exc is not None:
        if isinstance(exc, SystemError):
            return True
        exc = exc.__cause__ or exc.__context__
    return False


class Status:
    """The call in progress, in a file the supervisor reads when the
    process dies."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)

    def set(self, text):
        data = text.encode("utf-8", "backslashreplace")
        os.pwrite(self.fd, data, 0)
        os.ftruncate(self.fd, len(data))


def check_call(name, func, recipe, budget, status, outcomes):
    keep = []
    try:
        args = build_args(name, recipe, keep)
    except Exception:
        outcomes["<unbuildable>"] = outcomes.get("<unbuildable>", 0) + 1
        return
    snap = snapshot(args, keep)
    status.set(f"{name}\n{recipe!r}\n")
    # A call that hangs far past its budget ends the process with a traceback.
    faulthandler.dump_traceback_later(max(60.0, 10 * budget), exit=True)
    start = time.perf_counter()
    try:
        with warnings.catch_warnings(), np.errstate(all="ignore"):
            warnings.simplefilter("ignore")
            func(*args)
        outcome = "returned"
    except Exception as exc:
        if _system_error(exc):
            raise AssertionError(f"{name}: SystemError for {recipe!r}") from exc
        outcome = type(exc).__name__
    finally:
        faulthandler.cancel_dump_traceback_later()
    elapsed = time.perf_counter() - start
    # frontdraw leaves its figures open, as a caller's animation needs them.
    pyplot = sys.modules.get("matplotlib.pyplot")
    if pyplot is not None:
        pyplot.close("all")
    outcomes[outcome] = outcomes.get(outcome, 0) + 1
    assert elapsed <= budget, f"{name}: a call took {elapsed:.2f} s (budget {budget} s): {recipe!r}"
    what = changed(snap)
    assert what is None, f"{name}: {what}: {recipe!r}"


def fuzz_function(name, func, calls, budget, derandomize, seed, status):
    from hypothesis import HealthCheck, Phase, given, settings
    from hypothesis import seed as hseed

    outcomes = {}
    recipes = strategies()(name)
    budget *= SLOW_FUNCTIONS.get(name, 1)

    @settings(max_examples=calls, database=None, deadline=None, derandomize=derandomize,
              suppress_health_check=list(HealthCheck), phases=[Phase.generate, Phase.shrink], print_blob=False)
    @given(recipes)
    def run(recipe):
        check_call(name, func, recipe, budget, status, outcomes)

    if seed is not None and not derandomize:
        run = hseed(seed)(run)
    run()
    return outcomes


# ---------------------------------------------------------- processes

def child(budget, calls, derandomize, seed, status_path):
    """Fuzzes the functions named on standard input, one a line, printing
    one JSON line per function."""
    os.chdir(tempfile.mkdtemp(prefix="vemdar-fuzz-"))  # frontdraw may save files
    logging.getLogger("matplotlib").setLevel(logging.ERROR)  # missing fonts
    np.random.seed(12345)
    functions = public_functions()
    import matplotlib.pyplot  # noqa: F401 - loaded before the limit is set
    limit_memory()
    status = Status(status_path)
    for line in sys.stdin:
        name = line.strip()
        status.set(f"{name}\n<between calls>\n")
        start = time.perf_counter()
        record = {"name": name}
        try:
            record["outcomes"] = fuzz_function(name, functions[name], calls, budget, derandomize, seed, status)
        except Exception as exc:  # reported, then the next function
            record["failure"] = "".join(traceback.format_exception(exc))[-6000:]
        record["seconds"] = round(time.perf_counter() - start, 2)
        print(json.dumps(record), flush=True)


def limit_memory():
    if "ASAN_OPTIONS" in os.environ:
        return  # the supervisor set ASan's limits (ASan reserves terabytes of address space)
    import resource

    with open("/proc/self/statm") as f:
        size = int(f.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
    limit = size + CHILD_MEMORY_MIB * 2**20
    resource.setrlimit(resource.RLIMIT_AS, (limit, resource.getrlimit(resource.RLIMIT_AS)[1]))


def child_environment():
    env = dict(os.environ)
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += (f":max_allocation_size_mb={CHILD_MEMORY_MIB}"
                                f":soft_rss_limit_mb={2 * CHILD_MEMORY_MIB}:allocator_may_return_null=1")
    return env


def summary(record):
    outcomes = record.get("outcomes", {})
    n = sum(v for k, v in outcomes.items() if k != "<unbuildable>")
    if "failure" in record:
        return n, f"FAIL {record['name']}:\n{record['failure']}"
    common = ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items(), key=lambda kv: -kv[1])[:4])
    return n, f"ok   {record['name']}: {n} calls in {record['seconds']} s ({common})"


def supervise(names, args):
    """Fuzzes `names` in args.jobs child processes, each taking the next
    name when it has finished one; a child that dies is reported with the
    call it was running and replaced.  Returns the record of every name."""
    queue = list(names)
    records = {}
    lock = threading.Lock()
    tmp = tempfile.mkdtemp(prefix="vemdar-fuzz-status-")
    cmd = [sys.executable, os.path.abspath(__file__), "--child", "--calls", str(args.calls),
           "--budget", str(args.budget)]
    if args.derandomize:
        cmd.append("--derandomize")
    if args.seed is not None:
        cmd += ["--seed", str(args.seed)]

    def report(record):
        with lock:
            records[record["name"]] = record
            print(summary(record)[1], flush=True)

    def worker(index):
        status = os.path.join(tmp, f"status{index}")
        errors = os.path.join(tmp, f"stderr{index}")
        proc = None
        while True:
            with lock:
                if not queue:
                    break
                name = queue.pop(0)
            if proc is None:
                err = open(errors, "w")
                proc = subprocess.Popen(cmd + ["--status", status], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=err, text=True, env=child_environment())
                err.close()
            proc.stdin.write(name + "\n")
            proc.stdin.flush()
            line = proc.stdout.readline()
            while line and not line.startswith('{"name"'):  # what Hypothesis prints
                line = proc.stdout.readline()
            if line:
                report(json.loads(line))
                continue
            code = proc.wait()
            proc = None
            with open(status, errors="replace") as f:
                last = f.read()
            with open(errors, errors="replace") as f:
                tail = f.read()[-8000:]
            report({"name": name, "failure": f"process ended with status {code} during:\n{last}\n{tail}"})
        if proc is not None:
            proc.stdin.close()
            proc.wait()

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(max(1, args.jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return records


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--calls", type=int, default=200, help="generated calls per function")
    parser.add_argument("-j", "--jobs", type=int, default=1, help="child processes")
    parser.add_argument("--budget", type=float, default=float(os.environ.get("VEMDAR_FUZZ_BUDGET", 5.0)),
                        help="seconds a single call may take")
    parser.add_argument("--derandomize", action="store_true", help="the same calls on every run")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--status", help=argparse.SUPPRESS)
    parser.add_argument("names", nargs="*", help="functions to fuzz (default: all)")
    args = parser.parse_args(argv)

    if args.child:
        child(args.budget, args.calls, args.derandomize, args.seed, args.status)
        return 0

    functions = public_functions()
    calls = base_calls()
    missing = sorted(set(functions) - set(calls))
    if missing:
        print(f"public functions without a base call: {missing}")
        return 1
    names = args.names or sorted(functions)
    unknown = sorted(set(names) - set(functions))
    if unknown:
        print(f"unknown functions: {unknown}")
        return 1
    if args.seed is None and not args.derandomize:
        args.seed = int.from_bytes(os.urandom(4), "little")
    print(f"fuzzing {len(names)} functions, {args.calls} calls each, seed {args.seed}, "
          f"derandomize {args.derandomize}, budget {args.budget} s/call", flush=True)
    start = time.perf_counter()
    records = supervise(names, args)
    results = [records.get(name, {"name": name, "failure": "no result"}) for name in names]
    failures = [summary(r)[1] for r in results if "failure" in r]
    total = sum(summary(r)[0] for r in results)
    if failures:
        print("\nFailures:\n" + "\n".join(failures))
    print(f"{len(names) - len(failures)} passed, {len(failures)} failed: {total} calls "
          f"in {time.perf_counter() - start:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
