"""Every public function against a table of bad arguments: only Python
exceptions, never a crash, and never a change to the caller's arrays.

A module joins by adding one row to OPERATORS: its module name and a
function returning the positional arguments of a call that works.  A
dispatcher adds one row to DISPATCHERS as well: the operators it reaches.
"""

import importlib
import importlib.util
import json
import os
import sys
import warnings

import numpy as np
import pytest

from conftest import operator, run_isolated, same, snapshot
from fuzz_calls import liar_class
from test_crossover_dispatch import OPERATORS as CROSSOVERS
from test_mutation_dispatch import OPERATORS as MUTATIONS
from test_selection import OPERATORS as SELECTIONS

TESTS = os.path.dirname(os.path.abspath(__file__))

FIELD_DR = lambda: np.array([[0.0, -2.0, 1.0], [5.0, 3.0, 1.0], [0.0, 1.0, 1.0]])
FIELD_P = lambda: np.array([[1, 1, 1], [6, 6, 6], [1, 1, 1]])
# lens 1, 1, 1 (so bad 3-column matrices reach the decoding), mixed codes, borders and types
FIELD_D = lambda: np.array(
    [[1, 1, 1], [0, -2, 1], [5, 3, 2], [0, 1, 0], [0, 0, 0], [1, 0, 1], [1, 1, 0], [0, 1, 1]], dtype=float
)
CHROM_BG = lambda: np.array([[0, 1, 1], [1, 0, 1]])
REAL_CHROM = lambda: np.array([[0.5, -1.0, 2.0], [1.5, 0.0, -2.0], [3.0, 1.0, 0.0], [-0.5, 2.5, 1.0]])
PERM_CHROM = lambda: np.array([[0, 1, 2, 3], [3, 2, 1, 0], [1, 3, 0, 2], [2, 0, 3, 1]])
FITNV = lambda: np.array([[1.0], [3.0], [2.0], [0.5]])
CHROM_F = lambda: np.arange(12.0).reshape(4, 3)
CHROM_I = lambda: np.arange(12).reshape(4, 3)

OPERATORS = {
    # field descriptors and population creation
    "rangesow": lambda: ["BG", [0, 1], np.array([[0.0, 1.0], [2.0, 5.0]]), np.array([[1, 0], [1, 1]])],
    "mixsow": lambda: [4, FIELD_DR(), False],
    "bitsow": lambda: [4, 5, None],
    "intsow": lambda: [4, FIELD_DR(), True],
    "realsow": lambda: [4, FIELD_DR(), False],
    "permsow": lambda: [4, FIELD_P(), True],
    "popsow": lambda: ["RI", 4, FIELD_DR(), False],
    # chromosome decoding and encoding
    "unbitmix": lambda: [CHROM_BG(), FIELD_D(), False],
    "unbitfloat": lambda: [CHROM_BG(), FIELD_D(), True],
    "unbitwhole": lambda: [CHROM_BG(), FIELD_D(), None],
    "tobitmix": lambda: [np.array([[1.0, 0.0, 1.5], [4.0, 3.0, 2.0]]), FIELD_D(), False],
    # fitness assignment and objective aggregation
    "ranking": lambda: [np.array([[1.0], [3.0], [2.0]]), np.array([[0.0], [1.0], [0.0]]), np.array([1]), 0, 2, None],
    "scaling": lambda: [np.array([[1.0], [3.0], [2.0]]), np.array([[0.0], [1.0], [0.0]]), np.array([-1]), 2.0],
    "expofit": lambda: [np.array([[1.0], [3.0], [2.0]]), np.array([[0.0], [1.0], [0.0]]), np.array([1]), 2],
    "selfweigh": lambda: [FIELD_DR(), np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "diceweigh": lambda: [FIELD_DR(), np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "maxweigh": lambda: [FIELD_DR(), np.ones((3, 3)), np.zeros(3), np.array([[0.0], [1.0], [0.0]]), np.array([1, 1, -1]), False],
    "slantweigh": lambda: [FIELD_DR(), np.ones((3, 3)), np.zeros(3), np.array([[0.0], [1.0], [0.0]]), np.array([1, 1, -1]), 5, False],
    # selection
    "wheelpick": lambda: [FITNV(), 4, None, False],
    "combpick": lambda: [FITNV(), 4, None, True],
    "duelpick": lambda: [FITNV(), 2, None, False],
    "tour": lambda: [FITNV(), 4, 2, True],
    "keepbout": lambda: [FITNV(), 4, 3, False],
    "copypick": lambda: [FITNV(), 6, None, None],
    "crownpick": lambda: [FITNV(), 3, None, None],
    "permpick": lambda: [FITNV(), 3, None, None],
    "shiftpick": lambda: [FITNV(), None, None, False],
    "blindpick": lambda: [FITNV(), 5, None, None],
    "selecting": lambda: ["tour", FITNV(), 0.5, 3, False],
    "herdpick": lambda: ["keepbout", [FITNV(), FITNV()], 0.5, 2, True],
    # crossover
    "duoweave": lambda: [CHROM_F(), 0.7, False, np.array([1, 1, 2]), True],
    "monoweave": lambda: [CHROM_I(), 0.5, True, None, False],
    "deckweave": lambda: [CHROM_F(), 1.0, 3, np.array([2, 1, 2]), False],
    "flatweave": lambda: [[CHROM_F(), CHROM_I()], 0.5, False, None, True],
    "pickblend": lambda: [CHROM_I(), 0.5, False, np.array([0, 1, 1]), None],
    "runweave": lambda: [CHROM_F(), 0.7, 2, None, True],
    "deckrunweave": lambda: [CHROM_I(), 0.3, False, np.array([1, 2, 1]), False],
    "coinweave": lambda: [CHROM_F(), 0.9, True, None, True],
    "trackblend": lambda: [REAL_CHROM(), 0.7, False, np.linspace(0.0, 1.0, 4), False],
    "midblend": lambda: [REAL_CHROM(), 0.7, 2, None, True],
    "normblend": lambda: [REAL_CHROM(), 0.7, True, np.array([1.0, 2.0, 0.5]), None],
    "spreadblend": lambda: [REAL_CHROM(), 0.7, False, 20, True],
    "matchweave": lambda: [PERM_CHROM(), 0.7, False, 2, False],
    "orderweave": lambda: [PERM_CHROM(), 0.7, 3, True, None],
    "blendhub": lambda: ["duoweave", CHROM_F(), 0.7, False, np.array([1, 1, 2]), True],

    # mutation and repair
    "slidejolt": lambda: ["RI", np.array([[1.0, 0.5, 3.0], [6.0, -1.0, 1.0]]), FIELD_DR(), 0.5, 2, 0.5, True, None],
    "tradejolt": lambda: ["P", np.array([[1, 2, 3], [6, 4, 5]]), FIELD_P(), 0.5, False, None, None, None],
    "turnjolt": lambda: ["RI", np.array([[1.0, 0.5, 3.0], [6.0, -1.0, 1.0]]), FIELD_DR(), 0.5, True, None, None, None],
    "flipjolt": lambda: ["BG", CHROM_BG(), None, np.array([0.5, 0.1, 1.0]), True, None, None, None],
    "orderjolt": lambda: ["P", np.array([[1, 2, 3], [6, 4, 5]]), FIELD_P(), 0.5, 2, True, None, None],
    "belljolt": lambda: ["RI", np.array([[0.5, -1.0, 2.0], [4.0, 2.5, 1.0]]), FIELD_DR(), 0.5, 1.0, False, 2, False],
    "breedjolt": lambda: ["RI", np.array([[0.5, -1.0, 2.0], [4.0, 2.5, 1.0]]), FIELD_DR(), 0.5, 0.5, 4, 3, True],
    "flatjolt": lambda: ["RI", np.array([[0.5, -1.0, 2.0], [4.0, 2.5, 1.0]]), FIELD_DR(), np.full(3, 0.5), 1.0, True, 4, False],
    "curvejolt": lambda: ["RI", np.array([[0.5, -1.0, 2.0], [4.0, 2.5, 1.0]]), FIELD_DR(), 0.5, 20, 1, True, None],
    "edgemend": lambda: ["RI", np.array([[0.5, -9.0, 2.0], [14.0, 2.5, 1.0]]), FIELD_DR(), 3, False],
    "diffjolt": lambda: ["RI", np.array([[0.5, -1.0, 2.0], [4.0, 2.5, 1.0], [1.0, 0.0, 1.0], [3.0, 1.0, 1.0]]),
                         FIELD_DR(), [np.array([0, 1, 2, 3]), None, np.zeros((4, 3))], 0.5, 4,
                         np.array([[True, False, True]] * 4), True],
    "mutate": lambda: ["belljolt", "RI", np.array([[0.5, -1.0, 2.0], [4.0, 2.5, 1.0]]), FIELD_DR(), 0.5, 1.0, False, 2, False],

    # non-dominated sorting
    "treelayer": lambda: [FIELD_DR(), 2, 3, np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "seqlayer": lambda: [FIELD_DR(), 2, 3, np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "purgelayer": lambda: [FIELD_DR(), 2, 3, np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "packgap": lambda: [np.array([[1.0, 2.0], [1.0, 2.0], [2.0, 1.0], [0.0, 3.0]]), np.array([1.0, 1.0, 1.0, 2.0]), True, False],
    "foldviol": lambda: [np.array([[0.5, -1.0], [2.0, 0.0]]), np.array([0.0, 1.0]), True, False],

    # reference points, ideal points, distances
    "simplexpts": lambda: [5, 20, None],
    "gridpts": lambda: [2, 9],
    "apexpts": lambda: [np.array([[1.0, 5.0], [2.0, 3.0], [0.5, 4.0]]), np.array([[0.0], [1.0], [0.0]]), np.array([1, -1]), np.array([0.5, 1.0]), False],
    "spanmeter": lambda: [np.array([[1.0, 5.0], [2.0, 3.0], [0.5, 4.0]]), np.array([[0.0, 1.0], [1.0, 0.0]]), "euclidean", False],

    # environmental selection
    "nichepick": lambda: [np.array([[1.0, 4, 2], [3, 1, 2.5], [2, 2, 2], [0.5, 3, 4], [4, 0.5, 1], [2.5, 2.5, 0.5]]), np.array([1.0, 1.0, 2.0, 2.0, 2.0, 3.0]), 2, 4, np.eye(3) + 0.1, np.array([1, -1, 1]), False],
    "guidepick": lambda: [np.arange(18.0).reshape(6, 3) % 7, np.eye(3) + 0.1, 0.5, np.array([[-1.0], [0.5], [0.0], [-2.0], [0.0], [1.0]]), None, np.array([1, 1, -1]), True],

    # migration
    "migrate": lambda: [[3, 4, 5], 0.5, 1, 1, 2, [FITNV()[:3], FITNV(), np.vstack([FITNV(), [[2.5]]])], True],

    # plotting
    "frontdraw": lambda: [np.array([[1.0, 5.0], [2.0, 3.0], [0.5, 4.0]]), "A", False, "static", 3, 0.001, "", "", None, False],
}

# Bad values a position does not take part in, with the reason.
NOT_TRIED = {
    # `interval` goes to pyplot.pause unchanged, which waits without end for
    # a pause of zero or less and (all but) forever for inf and 2**64; the
    # others here are valid pauses of whole seconds that only cost time.
    ("frontdraw", 5): {"zero", "negative", "inf", "huge int", "float", "np.int64", "np.bool_", "0-d array"},
}

# Operators whose result is a new object of its kind on every call (the
# axes that frontdraw drew on), compared by type only.
FRESH_RESULTS = {"frontdraw"}


def _fortran():
    return np.asfortranarray(np.arange(9.0).reshape(3, 3))


def _strided():
    return np.arange(18.0).reshape(3, 6)[:, ::2]


BAD_VALUES = {
    "None": lambda: None,
    "str": lambda: "x",
    "float": lambda: 1.5,
    "zero": lambda: 0,
    "negative": lambda: -3,
    "huge int": lambda: 2**64,
    "np.int64": lambda: np.int64(3),
    "np.bool_": lambda: np.bool_(True),
    "nan": lambda: float("nan"),
    "inf": lambda: float("inf"),
    "list": lambda: [[0.0, 1.0], [2.0, 3.0]],
    "dict": lambda: {"a": 1},
    "0-d array": lambda: np.array(2.0),
    "empty 1-D": lambda: np.array([]),
    "empty 2-D": lambda: np.zeros((0, 3)),
    "no columns": lambda: np.zeros((3, 0)),
    "1-D": lambda: np.ones(3),
    "3-D": lambda: np.ones((3, 3, 2)),
    "nan matrix": lambda: np.full((3, 3), np.nan),
    "inf matrix": lambda: np.array([[-np.inf] * 3, [np.inf] * 3, [1.0] * 3]),
    "huge matrix": lambda: np.full((3, 3), 1e308),
    "int64 extremes": lambda: np.array([[np.iinfo(np.int64).min] * 3, [np.iinfo(np.int64).max] * 3, [1] * 3]),
    "int32 extremes": lambda: np.array([[np.iinfo(np.int32).min] * 3, [np.iinfo(np.int32).max] * 3, [1] * 3]),
    "object matrix": lambda: np.array([[1, "a", None]] * 3, dtype=object),
    "complex matrix": lambda: np.ones((3, 3), dtype=complex),
    "bool matrix": lambda: np.ones((3, 3), dtype=bool),
    "float32 matrix": lambda: np.ones((3, 3), dtype=np.float32),
    "big-endian": lambda: np.ones((3, 3), dtype=">f8"),
    "Fortran order": _fortran,
    "strided": _strided,
    "wide": lambda: np.ones((3, 40)),
    "tall": lambda: np.ones((40, 3)),
}


def _cases():
    for name, make in OPERATORS.items():
        for position in range(len(make())):
            for bad in BAD_VALUES:
                if bad not in NOT_TRIED.get((name, position), ()):
                    yield pytest.param(name, position, bad, id=f"{name}-arg{position}-{bad}")


def _call(name, args):
    func = getattr(importlib.import_module(f"vemdar.core.{name}"), name)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return func(*args)


@pytest.fixture(autouse=True)
def _files_into_tmp(request, tmp_path_factory, monkeypatch):
    """A plotting call that a bad value turns into a saving one writes into a
    temporary directory, never into the working tree."""
    if "frontdraw" in request.node.name:
        monkeypatch.chdir(tmp_path_factory.mktemp("plots"))


@pytest.mark.parametrize("name", OPERATORS)
def test_valid_call_leaves_arguments_unchanged(name):
    args = OPERATORS[name]()
    before = snapshot(args)
    _call(name, args)
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize("name, position, bad", list(_cases()))
def test_bad_argument_raises_python_exception_only(name, position, bad):
    args = OPERATORS[name]()
    args[position] = BAD_VALUES[bad]()
    before = snapshot(args)
    try:
        _call(name, args)
    except SystemError:  # an exception raised without being set: a fault
        raise
    except Exception:
        pass
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize("name", OPERATORS)
def test_module_carries_numpy_and_its_help_text(name):
    module = importlib.import_module(f"vemdar.core.{name}")
    doc = getattr(module, name).__doc__
    assert module.np is np
    assert doc.endswith("\nCore version: 2.7")
    assert not doc.startswith(name + "(")  # no generated signature line


# The dispatchers, each with the operators it reaches by name.  A dispatcher
# binds NumPy as `np`, `sys`, its operators (their own modules' functions)
# and itself, and resolves only the operators: any other name of its
# namespace raises AttributeError before a draw.
DISPATCHERS = {
    "mutate": MUTATIONS,
    "blendhub": CROSSOVERS,
    "selecting": list(SELECTIONS),
    "herdpick": list(SELECTIONS),
}


@pytest.mark.parametrize("dispatcher", DISPATCHERS)
def test_dispatcher_binds_numpy_sys_its_operators_and_itself(dispatcher):
    operators = DISPATCHERS[dispatcher]
    # As a fresh interpreter's first import binds them.
    proc = run_isolated(f"""
        import json, sys
        import numpy
        import vemdar.core.{dispatcher} as m
        operators = {operators!r}
        print(json.dumps([m.np is numpy, m.sys is sys, m.{dispatcher}.__name__ == "{dispatcher}",
                          [n for n in operators if getattr(m, n) is not getattr(sys.modules["vemdar.core." + n], n)]]))
    """)
    assert proc.returncode == 0, proc.stderr
    assert json.loads(proc.stdout) == [True, True, True, []]
    # As this interpreter holds them, nothing else beside the module's own dunder names.
    module = importlib.import_module(f"vemdar.core.{dispatcher}")
    function = getattr(module, dispatcher)
    assert module.np is np and module.sys is sys
    assert function is operator(dispatcher) and function.__name__ == dispatcher
    for name in operators:
        assert getattr(module, name) is operator(name), name
    assert sorted(n for n in vars(module) if not n.startswith("__")) == sorted([*operators, "np", "sys", dispatcher])
    for name in sorted(set(vars(module)) - set(operators)):
        args = OPERATORS[dispatcher]()
        args[0] = name
        before, state = snapshot(args), np.random.get_state()
        with pytest.raises(AttributeError):
            function(*args)
        after = np.random.get_state()
        assert np.array_equal(after[1], state[1]) and after[2:] == state[2:], f"{name}: a draw"
        assert all(same(a, b) for a, b in zip(args, before)), name


# The C API's interpreters: a module of the standard library since 3.13,
# a private one before.
_INTERPRETERS = next((n for n in ("_interpreters", "_xxsubinterpreters") if importlib.util.find_spec(n)), None)

# Run in a sub-interpreter: imports every module of NAMES, writes what each
# import gave to OUT.
_SUB_INTERPRETER_IMPORTS = """
import json
outcomes = {}
for name in NAMES:
    try:
        __import__(name)
        outcomes[name] = "imported"
    except ImportError as e:
        outcomes[name] = str(e)
with open(OUT, "w") as f:
    json.dump(outcomes, f)
"""


@pytest.mark.skipif(_INTERPRETERS is None, reason="no sub-interpreters in this Python")
@pytest.mark.parametrize("loaded", [False, True], ids=["first import", "loaded by the main interpreter"])
def test_every_module_refuses_a_sub_interpreter_promptly(loaded, tmp_path):
    """Importing any compiled module in a sub-interpreter ends at once with
    an ImportError, also when the main interpreter has loaded it already."""
    out = tmp_path / "outcomes.json"
    proc = run_isolated(f"""
        import importlib, importlib.machinery, pathlib
        import {_INTERPRETERS} as interpreters
        import vemdar.build, vemdar.core

        names = sorted({{
            package.__name__ + "." + path.name.split(".")[0]
            for package in (vemdar.build, vemdar.core) for folder in package.__path__
            for path in pathlib.Path(folder).iterdir()
            if path.name.endswith(tuple(importlib.machinery.EXTENSION_SUFFIXES))
        }})
        if {loaded}:
            for name in names:
                importlib.import_module(name)
        script = f"NAMES = {{names!r}}; OUT = {str(out)!r}" + {_SUB_INTERPRETER_IMPORTS!r}
        interpreters.run_string(interpreters.create(), script)
    """, timeout=30)
    assert proc.returncode == 0, proc.stderr[-3000:]
    got = json.loads(out.read_text())
    assert "vemdar.core.tour" in got and "vemdar.build.build" in got
    assert got == {name: name.rsplit(".", 1)[1] + ": sub-interpreters are not supported" for name in got}


def _frozen(value):
    if isinstance(value, np.ndarray):
        value = value.copy()
        value.flags.writeable = False
    elif isinstance(value, list):
        value = [_frozen(v) for v in value]
    return value


@pytest.mark.parametrize("name", OPERATORS)
def test_read_only_arguments_work_like_writable_ones(name):
    args = OPERATORS[name]()
    np.random.seed(5)
    expected = _call(name, args)
    np.random.seed(5)
    got = _call(name, [_frozen(a) for a in args])
    if name in FRESH_RESULTS:
        assert type(got) is type(expected)
    else:
        assert same(got, expected)


def _misaligned(value):
    """`value` with every numeric array copied to an address one byte past an
    aligned one (NumPy's ALIGNED flag false)."""
    if isinstance(value, list):
        return [_misaligned(v) for v in value]
    if not isinstance(value, np.ndarray) or value.dtype.kind not in "biuf" or value.dtype.alignment == 1:
        return value
    raw = np.zeros(value.nbytes + 1, np.uint8)
    moved = raw[1:].view(value.dtype).reshape(value.shape)
    moved[...] = value
    assert not moved.flags.aligned
    return moved


@pytest.mark.parametrize("name", OPERATORS)
def test_misaligned_arrays_work_like_aligned_ones(name):
    args = OPERATORS[name]()
    np.random.seed(5)
    expected = _call(name, args)
    moved = [_misaligned(a) for a in args]
    before = snapshot(moved)
    np.random.seed(5)
    got = _call(name, moved)
    if name in FRESH_RESULTS:
        assert type(got) is type(expected)
    else:
        assert same(got, expected)
    assert all(same(a, b) for a, b in zip(moved, before))



# ------------------------------------------------------------ lying arrays

def _liar(value, *lies):
    """`value` as an ndarray subclass whose listed (method, kind) lie
    (fuzz_calls.lie: "smaller" shrinks every extent, "short" drops one
    element, "self" returns the array itself, ...)."""
    return np.asarray(value).view(liar_class(lies))


M32 = lambda: np.array([[1.0, 2.0], [3.0, 4.0], [0.5, 1.0]])


class LongIteration(list):
    """A list whose iteration yields more entries than its length."""

    def __iter__(self):
        return iter(list(list.__iter__(self)) + [1, 1, 1])


class OrderBeyondColumns(np.ndarray):
    """An objective matrix whose unique rows come back as this class, whose
    argsort gives column numbers far past the last column."""

    def argsort(self, *args, **kwargs):
        return np.full(self.shape, 50, dtype=np.intp)

    def __array_function__(self, func, types, args, kwargs):
        result = super().__array_function__(func, types, args, kwargs)
        if func is np.unique:
            return (result[0].view(OrderBeyondColumns),) + tuple(result[1:])
        return result


NAN_OBJV = lambda: np.array([[np.nan, 1.0, 2.0], [1.0, 2.0, 3.0], [2.0, 0.5, 1.0]])

# Calls whose arguments report sizes or produce arrays (through a method, a
# property or a NumPy call that they override) that disagree with their
# data: each must raise an orderly exception, never read or write past a
# buffer.  name -> (module, function, arguments, exception).
LYING_CALLS = {
    # The extents read through `shape` sized the unit-row and norm arrays
    # that the routine then filled from the data's own extents.
    "cos_simularity shape smaller": ("nichepick", "cos_simularity",
                                     lambda: [_liar(M32(), ("shape", "smaller")), M32(), False], ValueError),
    "cos_spanmeter shape smaller": ("guidepick", "cos_spanmeter",
                                    lambda: [_liar(M32(), ("shape", "smaller")), M32(), False], ValueError),
    "cos_self shape smaller": ("guidepick", "cos_simularity_self_and_modify_the_eye_elements",
                               lambda: [_liar(M32(), ("shape", "smaller")), False], ValueError),
    # The routine read Nsel x subpop candidates from whatever reshape gave.
    "duelpick reshape short": ("duelpick", "duelpick", lambda: [_liar(FITNV(), ("reshape", "short")), 2, None, False],
                               ValueError),
    "duelpick reshape scalar": ("duelpick", "duelpick",
                                lambda: [_liar(FITNV(), ("reshape", "scalar")), 2, None, False], ValueError),
    # An empty ranking was repeated "until Nsel picks": a loop without end.
    "copypick reshape empty": ("copypick", "copypick", lambda: [_liar(FITNV(), ("reshape", "empty")), 6, None, None],
                               ValueError),
    # The positions of the iterated entries indexed the len(varTypes) bounds.
    "rangesow varTypes iteration": ("rangesow", "rangesow",
                                    lambda: ["RI", LongIteration([0, 1]), np.array([[0.0, 1.0], [2.0, 5.0]]),
                                             np.array([[1, 0], [1, 1]])], ValueError),
    # A border row shorter than the variables was read past its end.
    "rangesow border row copy": ("rangesow", "rangesow",
                                 lambda: ["RI", [0, 1], np.array([[0.0, 1.0], [2.0, 5.0]]),
                                          _liar(np.array([[1, 0], [1, 1]]), ("copy", "smaller"))], ValueError),
    # One precision per continuous variable was read from the indexed array.
    "rangesow BG precisions": ("rangesow", "rangesow",
                               lambda: ["BG", [0, 0], np.array([[0.0, 1.0], [2.0, 5.0]]), np.array([[1, 0], [1, 1]]),
                                        _liar(np.array([2.0, 3.0]), ("__getitem__", "short"))], ValueError),
    # The column minima of ObjV's own `min` were read as m values.
    "maxweigh ideal point": ("maxweigh", "maxweigh",
                             lambda: [_liar(FIELD_DR(), ("min", "short")), np.ones((3, 3)), None, None, None, False],
                             ValueError),
    "slantweigh ideal point": ("slantweigh", "slantweigh",
                               lambda: [_liar(FIELD_DR(), ("min", "empty")), np.ones((3, 3)), None, None, None, 5,
                                        False], ValueError),
    # The orders that argsort gave indexed the objectives of a row.
    "treelayer objective order": ("treelayer", "treelayer",
                                  lambda: [NAN_OBJV().view(OrderBeyondColumns), None, None, None, None], ValueError),
}

# Calls that write an array of their own which an argument's own method
# (its copy, its arithmetic) produced: what the method handed back may be the
# caller's array, which must stay as it was.  name -> (module, function,
# arguments, position of the array to watch).
HANDED_BACK = {
    # The "own copy" of a border row, which the call writes, was the row of
    # the caller's borders that a subclass's copy handed back.
    "rangesow border row copy": ("rangesow", "rangesow",
                                 lambda: ["RI", [0, 1], np.array([[0.0, 1.0], [2.0, 5.0]]),
                                          _liar(np.array([[1, 0], [1, 1]]), ("copy", "self"))], 3),
    # maxormins * ObjV gave ObjV itself, which the punishment then wrote.
    "selfweigh punished product": ("selfweigh", "selfweigh",
                                   lambda: [_liar(FIELD_DR(), ("__array_ufunc__", "self")),
                                            np.array([[0.0], [1.0], [0.0]]), np.array([1, 1, 1])], 0),
}


@pytest.mark.parametrize("case", HANDED_BACK, ids=HANDED_BACK)
def test_arrays_an_argument_hands_back_are_not_written(case):
    module, function, make, position = HANDED_BACK[case]
    args = make()
    before = np.asarray(args[position]).copy()
    try:
        _call_function(module, function, args)
    except Exception:  # any orderly error will do; the array must be intact
        pass
    assert np.array_equal(np.asarray(args[position]), before)


def _call_function(module, function, args):
    func = getattr(importlib.import_module(f"vemdar.core.{module}"), function)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return func(*args)


class _StandIn:
    """No ndarray: an object that reports `array`'s dimensions, type and
    layout, and whose __array__ hands back `array` itself for any dtype and
    any copy request."""

    def __init__(self, array):
        self.array = array
        self.ndim, self.shape, self.dtype = array.ndim, array.shape, array.dtype
        self.flags = {"C_CONTIGUOUS": array.flags.c_contiguous}

    def __array__(self, dtype=None, copy=None):
        return self.array


def _maxormins_giving(product, m):
    """A maxormins of m ones whose products with anything, on either side,
    are `product`."""
    body = {"__mul__": lambda self, other: product, "__rmul__": lambda self, other: product}
    return np.ones(m, dtype=int).view(type("HandsBack", (np.ndarray,), body))


# Operators that multiply maxormins into ObjV with NumPy arithmetic and
# punish the product by CV: name -> (ObjV, CV with infeasible rows).
PRODUCT_PUNISHERS = {
    "selfweigh": lambda: (FIELD_DR(), np.array([[0.0], [1.5], [0.0]])),
    "diceweigh": lambda: (FIELD_DR(), np.array([[0.0], [1.5], [0.0]])),
    "ranking": lambda: (FITNV(), np.array([[0.0, 1.0], [0.0, 0.0], [2.0, -1.0], [0.0, 0.0]])),
    "expofit": lambda: (FITNV(), np.array([[0.0, 1.0], [0.0, 0.0], [2.0, -1.0], [0.0, 0.0]])),
}


@pytest.mark.parametrize("handed", ["ObjV itself", "ObjV through __array__"])
@pytest.mark.parametrize("name", PRODUCT_PUNISHERS)
def test_product_that_is_the_callers_objv_is_punished_in_a_copy(name, handed):
    # The product is a plain float64 array owning its data, as a copy would
    # be, or an object whose __array__ answers copy=True with that array:
    # still the caller's, and never written.  Being ones times ObjV, it gives
    # what plain ones give.
    ObjV, CV = PRODUCT_PUNISHERS[name]()
    before = snapshot([ObjV, CV])
    mm = _maxormins_giving(ObjV if handed == "ObjV itself" else _StandIn(ObjV), ObjV.shape[1])
    np.random.seed(5)
    got = _call_function(name, name, [ObjV, CV, mm])
    assert all(same(a, b) for a, b in zip([ObjV, CV], before))
    np.random.seed(5)
    assert same(got, _call_function(name, name, [ObjV, CV, np.ones(ObjV.shape[1], dtype=int)]))


@pytest.mark.parametrize("name", ["treelayer", "seqlayer", "purgelayer"])
def test_conversion_that_is_the_callers_array_is_punished_in_a_copy(name):
    # ObjV's astype hands back a stand-in for an array the caller holds: the
    # sort punishes its float64 copy of what the stand-in gives, never X.
    X = np.array([[1.0, 2.0], [3.0, 4.0], [0.5, 5.0], [2.0, 1.0]])
    ObjV = X.astype(int).view(type("Converts", (np.ndarray,), {"astype": lambda self, dtype: _StandIn(X)}))
    CV = np.array([[0.0], [1.0], [0.0], [-1.0]])
    before = snapshot([X, CV])
    got = _call_function(name, name, [ObjV, None, None, CV])
    assert all(same(a, b) for a, b in zip([X, CV], before))
    assert same(got, _call_function(name, name, [X, None, None, CV]))


@pytest.mark.parametrize("case", LYING_CALLS, ids=LYING_CALLS)
def test_lying_arrays_raise_an_orderly_error(case):
    module, function, make, error = LYING_CALLS[case]
    proc = run_isolated(f"""
        import sys
        sys.path.insert(0, {TESTS!r})
        import warnings
        warnings.simplefilter("ignore")
        from test_robustness import LYING_CALLS
        import vemdar.core.{module} as m
        module, function, make, error = LYING_CALLS[{case!r}]
        try:
            getattr(m, function)(*make())
            print("returned")
        except error as exc:
            print("raised", type(exc).__name__)
        """)
    assert proc.returncode == 0, proc.stderr[-3000:]
    assert proc.stdout.split() == ["raised", error.__name__]
