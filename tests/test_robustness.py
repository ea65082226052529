"""Every public function against a table of bad arguments: only Python
exceptions, never a crash, and never a change to the caller's arrays.

A module joins by adding one row to OPERATORS: its module name and a
function returning the positional arguments of a call that works.
"""

import importlib
import warnings

import numpy as np
import pytest

from conftest import same, snapshot

FIELD_DR = lambda: np.array([[0.0, -2.0, 1.0], [5.0, 3.0, 1.0], [0.0, 1.0, 1.0]])
FIELD_P = lambda: np.array([[1, 1, 1], [6, 6, 6], [1, 1, 1]])
# lens 1, 1, 1 (so bad 3-column matrices reach the decoding), mixed codes, borders and types
FIELD_D = lambda: np.array(
    [[1, 1, 1], [0, -2, 1], [5, 3, 2], [0, 1, 0], [0, 0, 0], [1, 0, 1], [1, 1, 0], [0, 1, 1]], dtype=float
)
CHROM_BG = lambda: np.array([[0, 1, 1], [1, 0, 1]])
FITNV = lambda: np.array([[1.0], [3.0], [2.0], [0.5]])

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

    # mutation and repair

    # non-dominated sorting
    "treelayer": lambda: [FIELD_DR(), 2, 3, np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "seqlayer": lambda: [FIELD_DR(), 2, 3, np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "purgelayer": lambda: [FIELD_DR(), 2, 3, np.array([[0.0], [1.0], [0.0]]), np.array([1, -1, 1])],
    "packgap": lambda: [np.array([[1.0, 2.0], [1.0, 2.0], [2.0, 1.0], [0.0, 3.0]]), np.array([1.0, 1.0, 1.0, 2.0]), True, False],
    "foldviol": lambda: [np.array([[0.5, -1.0], [2.0, 0.0]]), np.array([0.0, 1.0]), True, False],

    # reference points, ideal points, distances

    # environmental selection

    # migration

    # plotting
}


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
                yield pytest.param(name, position, bad, id=f"{name}-arg{position}-{bad}")


def _call(name, args):
    func = getattr(importlib.import_module(f"vemdar.core.{name}"), name)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return func(*args)


@pytest.mark.parametrize("name", OPERATORS)
def test_valid_call_leaves_arguments_unchanged(name):
    args = OPERATORS[name]()
    before = snapshot(args)
    _call(name, args)
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize("name, position, bad", _cases())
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
    assert same(got, expected)
