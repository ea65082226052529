"""Decoding matrices and initial populations: rangesow, the creators and popsow."""

import ctypes
import ctypes.util
import math
import warnings

import numpy as np
import pytest

from conftest import (CRand, bits_equal, c_round, needs_address_limit, next_seed, raises_error, replay, run_isolated,
                      same, seed_after_one_draw, snapshot)
from vemdar.core import bitsow as bitsow_module
from vemdar.core import popsow as popsow_module
from vemdar.core.bitsow import bitsow
from vemdar.core.intsow import intsow
from vemdar.core.mixsow import mixsow
from vemdar.core.permsow import permsow
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.realsow import realsow

crand = CRand()


_libm = ctypes.CDLL(ctypes.util.find_library("m"))
_libm.round.argtypes = [ctypes.c_double]
_libm.round.restype = ctypes.c_double

ROUND_CASES = [0.0, -0.0, 0.3, -0.3, 0.5, -0.5, 1.5, -2.5, 0.49999999999999994, -0.49999999999999994,
               np.nextafter(2.5, 0), 4503599627370495.5, -4503599627370495.5, 2.0 ** 52 + 1, 2.0 ** 53 + 2,
               5e-324, -1e308, math.inf, -math.inf, math.nan]


@pytest.mark.parametrize("x", ROUND_CASES)
def test_c_round_is_the_c_librarys_round(x):
    """The reference's rounding, bit for bit (the sign of zero included),
    as a scalar and inside an array."""
    want = _libm.round(x)
    got = c_round(x)
    assert type(got) is float and bits_equal(np.float64(got), np.float64(want))
    assert bits_equal(c_round(np.array([[x, -x]])), np.array([[want, _libm.round(-x)]]))


# ------------------------------------------------------------------ build


def test_build_marker():
    from vemdar.build.build import build

    assert build() is None and build() is None
    assert build.__doc__ == "\n    This file is set up as a key to control the version of the core.\n    "
    assert len(build.__doc__) == 74
    with pytest.raises(TypeError):
        build(1)
    with pytest.raises(TypeError):
        build(x=1)


def test_build_marker_loads_nothing():
    proc = run_isolated(
        """
        import sys
        import vemdar.build.build as m
        m.build()
        loaded = sorted(k for k in sys.modules if k == "numpy" or k.startswith("vemdar.core"))
        own = [k for k in vars(m) if not k.startswith("__")]
        print(loaded, own)
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "[] ['build']"


# --------------------------------------------------------------- rangesow

RS = "rangesow"
A = np.array


@pytest.mark.parametrize(
    "args, expected",
    [
        pytest.param(
            ("RI", [0, 1, 1], A([[1.1, 2, 3.1], [3, 4, 5]]), A([[1, 0, 1], [1, 1, 1]])),
            [[1.1, 3, 4], [3, 4, 5], [0, 1, 1]],
            id="RI inward rounding",
        ),
        pytest.param(
            ("BG", [0, 1, 1], A([[1.1, 2, 3.1], [3, 4, 5]]), A([[1, 0, 1], [1, 1, 1]])),
            [[15, 1, 1], [1.1, 3, 4], [3, 4, 5], [0, 0, 0], [0, 0, 0], [1, 1, 1], [1, 1, 1], [0, 1, 1]],
            id="BG default precision",
        ),
        pytest.param(
            ("RI", [0, 0, 0], A([[1, 2, 3], [3, 4, 5]]), A([[1, 0, 1], [0, 1, 1]]), [1, 1, 1]),
            [[1, 2 + 1 / 10, 3], [3 - 1 / 10, 4, 5], [0, 0, 0]],
            id="RI border shrink",
        ),
        pytest.param(
            ("RI", [1, 0], A([[0, 0], [5, 1]]), A([[1, 0], [1, 1]]), [1, 2]),
            [[0, 1 / 100], [5, 1], [1, 0]],
            id="RI shrink uses the column's own precision",
        ),
        pytest.param(
            ("RI", [0], A([[0.0], [1.0]]), A([[0], [1]]), [0]),
            [[1], [1], [0]],
            id="RI precision 0 steps by 1",
        ),
        pytest.param(
            ("P", [0, 0], A([[0.5, 0], [4, 4.5]]), None, "junk", "junk", "junk"),
            [[1, 0], [4, 4], [1, 1]],
            id="P ignores precisions codes scales",
        ),
        pytest.param(
            ("BG", [2], A([[0.5], [3.5]]), A([[0], [0]])),
            [[0], [0.5], [3.5], [0], [0], [0], [0], [2]],
            id="BG varTypes 2 takes no genes",
        ),
        pytest.param(
            ("BG", [0, 1], A([[0, 0], [1, 7]]), None, None, [1, 0], [0, 1]),
            [[14, 3], [0, 0], [1, 7], [1, 0], [0, 1], [1, 1], [1, 1], [0, 1]],
            id="BG codes and scales stored",
        ),
        pytest.param(("BG", [], np.zeros((2, 0))), np.zeros((8, 0)), id="BG empty"),
        pytest.param(("RI", [], np.zeros((2, 0))), np.zeros((3, 0)), id="RI empty"),
        pytest.param(("P", A([]), np.zeros((2, 0))), np.zeros((3, 0)), id="P empty"),
    ],
)
def test_rangesow_examples(args, expected):
    before = snapshot(args)
    got = rangesow(*args)
    assert got.dtype == np.float64 and got.flags.c_contiguous
    np.testing.assert_array_equal(got, np.array(expected, dtype=float).reshape(got.shape))
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize(
    "lower, upper, lbin, ubin, expected",
    [
        (2, 6, 0, 1, (3, 6)),
        (-2, 6, 0, 1, (-1, 6)),
        (2.3, 6, 1, 1, (3, 6)),
        (2.3, 6, 0, 1, (3, 6)),
        (-2.5, 6, 1, 1, (-2, 6)),
        (0, 5, 1, 0, (0, 4)),
        (-9, -3, 1, 0, (-9, -4)),
        (0, 5.7, 1, 1, (0, 5)),
        (0, 5.7, 1, 0, (0, 5)),
        (0, 5, 2, 2, (0, 5)),  # a border other than 0 counts as included
        (2**60, 2**60 + 2**10, 0, 1, (2**60, 2**60 + 2**10)),  # 0.6 lost at this magnitude
    ],
)
@pytest.mark.parametrize("encoding", ["RI", "P", "BG"])
def test_rangesow_inward_rounding(encoding, lower, upper, lbin, ubin, expected):
    out = rangesow(encoding, [1], A([[lower], [upper]], dtype=float), A([[lbin], [ubin]]))
    bounds = out[1:3, 0] if encoding == "BG" else out[0:2, 0]
    assert tuple(bounds) == expected
    if encoding == "BG":  # excluded discrete borders become included
        assert tuple(out[5:7, 0]) == tuple(1 if b == 0 else b for b in (lbin, ubin))


def test_rangesow_list_and_array_vartypes_agree():
    ranges, borders = A([[0.5, -3, 1], [9, 4, 6]]), A([[0, 1, 0], [1, 0, 0]])
    for encoding in ("BG", "RI", "P"):
        as_list = rangesow(encoding, [0, 1, 0], ranges, borders)
        as_array = rangesow(encoding, A([0, 1, 0]), ranges, borders)
        assert bits_equal(as_list, as_array)


def test_rangesow_bg_reads_only_continuous_precisions():
    args = ("BG", [0, 1, 1], A([[1.1, 2, 3.1], [3, 4, 5]]))
    assert bits_equal(rangesow(*args, None, [4, 5, 5]), rangesow(*args, None, [4, 0, 0]))
    assert bits_equal(rangesow(*args, None, A([4, 5, 5])), rangesow(*args, None, [4, 0, 0]))


@pytest.mark.parametrize(
    "vartype, lower, upper, precision, bits",
    [
        (0, 0, 1, 4, 14),
        (0, 0, 100000, 4, 30),
        (0, 0, 1, 0, 1),
        (0, 0, 1, 2.5, 9),
        (1, 0, 7, 4, 3),
        (1, 0, 8, 4, 4),
        (1, 0, 2147483647, 4, 31),
        (1, -(2**30), 2**30 - 1, 4, 31),
        (0, 0, 1000000, 4, None),
        (1, 0, 2147483648, 4, None),
        (1, -(2**62), 2**62, 4, None),  # the count itself exceeds 64 bits
    ],
)
def test_rangesow_bit_counts(vartype, lower, upper, precision, bits):
    args = ("BG", [vartype], A([[lower], [upper]], dtype=float), None, [precision])
    if bits is None:
        with raises_error(RS, "The length of the code should not be bigger than 31. "
                              "(当使用二进制/格雷码编码时，变量对应的二进制/格雷码长度不能超过31。)"):
            rangesow(*args)
    else:
        expected = math.ceil(math.log2((upper - lower) * 10.0**precision + 1)) if vartype == 0 else \
            math.ceil(math.log2(upper - lower + 1))
        assert rangesow(*args)[0, 0] == bits == expected


BOUND_BG = ("The upper bound must be bigger than the lower bound when using binary/gray code. "
            "(当使用二进制/格雷编码时，决策变量范围的上界必须大于下界。)")
BOUND_RIP = ("The upper bound must be or bigger than the lower bound when using real code or permutation code. "
             "(当使用实值编码或排列编码时，决策变量范围的上界必须不小于下界。)")
PREC_LIST = "precisions must be a list. (输入参数precisions必须是list类型。)"
PREC_RI = "The elements of precisions must not be smaller than 0. (输入参数precisions的元素必须不小于0。)"
PREC_BG = ("The elements of precisions must not be smaller than 0 when using binary/gray-code. "
           "(当使用二进制/格雷码编码时，决策变量的精度矩阵precisions的元素必须不小于0。)")
PREC_VEC = ("precisions must be a Numpy vector or a list. "
            "(precisions必须为Numpy ndarray类型的一维数组或者是1D的list列表。)")
VARTYPES = ("VarTypes must be a Numpy vector or a list. "
            "(varTypes必须为Numpy ndarray类型的一维数组或者是1D的list列表。)")
ENCODING = "Encoding error. (Encoding必须为BG,RI或P。)"


@pytest.mark.parametrize(
    "encoding, vartypes, ranges, borders, precisions, message, printed",
    [
        ("BG", [1], [[2], [3]], [[0], [0]], None, BOUND_BG, ("[3.]", "[2.]")),
        ("RI", [1], [[2], [3]], [[0], [0]], None, BOUND_RIP, ("[3.]", "[2.]")),
        ("P", [1], [[2], [3]], [[0], [0]], None, BOUND_RIP, ("[3.]", "[2.]")),
        ("BG", [1], [[2], [4]], [[0], [0]], None, BOUND_BG, ("[3.]", "[3.]")),
        ("BG", [0], [[2], [2]], None, None, BOUND_BG, ("[2.]", "[2.]")),
        ("RI", [0], [[0], [1.5]], [[0], [0]], [0], BOUND_RIP, ("[1.]", "[0.5]")),
        ("BG", [1], [[2], [3]], [[0], [0]], [-1], BOUND_BG, ("[3.]", "[2.]")),  # bound before precisions
        ("RI", [1], [[2], [3]], [[0], [0]], [-1], PREC_RI, None),  # precisions before bound
        ("RI", [0], [[0], [1]], None, A([1]), PREC_LIST, None),
        ("RI", [0], [[0], [1]], None, (1,), PREC_LIST, None),
        ("BG", [0], [[0], [1]], None, [-1], PREC_BG, None),
        ("BG", [0], [[0], [1]], None, A([[1]]), PREC_VEC, None),
        ("BG", [0], [[0], [1]], None, (1,), PREC_VEC, None),
        ("bg", [0], [[0], [1]], None, None, ENCODING, None),
        ("bg", (0,), [[0], [1]], None, None, VARTYPES, None),
        ("RI", A([[0]]), [[0], [1]], None, None, VARTYPES, None),
        ("RI", 0, [[0], [1]], None, None, VARTYPES, None),
        ("RI", [0, 0], [[0], [1]], None, None, "VarTypes and ranges disagree. "
         "(决策变量的个数和范围矩阵ranges的列数不相等。)", None),
        ("RI", [0], [[0], [1]], [[1, 1], [1, 1]], None, "VarTypes and borders disagree. "
         "(决策变量的个数和边界矩阵borders的列数不相等。)", None),
    ],
)
def test_rangesow_errors(capsys, encoding, vartypes, ranges, borders, precisions, message, printed):
    args = [encoding, vartypes, A(ranges, dtype=float), None if borders is None else A(borders), precisions]
    before = snapshot(args)
    with raises_error(RS, message):
        rangesow(*args)
    lines = capsys.readouterr().out
    if printed is None:
        assert lines == ""
    else:
        assert lines == (f"('The lower bound is:', array({printed[0]}))\n"
                         f"('The upper bound is:', array({printed[1]}))\n")
    assert all(same(a, b) for a, b in zip(args, before))


def test_rangesow_accepts_equal_bounds_for_ri_and_p():
    assert rangesow("RI", [1], A([[2.0], [4.0]]), A([[0], [0]]))[:2, 0].tolist() == [3, 3]
    assert rangesow("P", [0], A([[2.0], [2.0]]))[:2, 0].tolist() == [2, 2]
    assert rangesow("RI", [0], A([[2.0], [2.0]]))[:2, 0].tolist() == [2, 2]


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: rangesow("RI", [0], [[0], [1]]), AttributeError),
        (lambda: rangesow("RI", [0], A([0.0, 1.0])), IndexError),
        (lambda: rangesow("RI", [0], A([[0.0]])), IndexError),
        (lambda: rangesow("RI", [0], A([[0.0], [1.0]]), [[1], [1]]), AttributeError),
        (lambda: rangesow("BG", [0, 0], A([[0.0, 0], [1, 1]]), None, None, [0]), ValueError),
        (lambda: rangesow("BG", [0, 0], A([[0.0, 0], [1, 1]]), None, [4]), IndexError),
        (lambda: rangesow("RI", [0, 0], A([[0.0, 0], [1, 1]]), A([[1, 0], [1, 1]]), [4]), IndexError),
        (lambda: rangesow("RI"), TypeError),
        (lambda: rangesow("RI", [0], A([[0.0], [1.0]]), bogus=1), TypeError),
    ],
)
def test_rangesow_errors_of_numpy_and_the_interpreter(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("p", list(range(0, 23)) + [25, 30, 400])
def test_rangesow_shrink_step_for_integer_precisions(p):
    # exact 1/10**p where float64 holds 10**p; 10**p no longer wraps in 64 bits from p = 19 on
    out = rangesow("RI", [0], A([[0.0], [10.0]]), A([[0], [0]]), [p])
    if p <= 22:
        assert out[0, 0] == 1 / 10**p and out[1, 0] == 10.0 - 1 / 10**p
    else:
        assert out[0, 0] == pytest.approx(1 / 10**p, rel=1e-15, abs=0) and out[1, 0] == 10.0


@pytest.mark.parametrize("bad", [np.inf, -np.inf, np.nan, 1e20, -1e19])
@pytest.mark.parametrize("encoding, message", [("BG", BOUND_BG), ("RI", BOUND_RIP), ("P", BOUND_RIP)])
def test_rangesow_refuses_discrete_bounds_beyond_64_bits(capsys, encoding, message, bad):
    ranges = A([[0.0, min(bad, 0.0)], [1.0, max(bad, 5.0)]]) if not np.isnan(bad) else A([[0.0, bad], [1.0, 5.0]])
    with raises_error(RS, message):
        rangesow(encoding, [0, 1], ranges)
    out = capsys.readouterr().out.splitlines()
    assert out[0].startswith("('The lower bound is:'") and out[1].startswith("('The upper bound is:'")


def test_rangesow_non_finite_discrete_bound_with_bad_encoding_reports_encoding(capsys):
    with raises_error(RS, ENCODING):
        rangesow("XX", [1], A([[0.0], [np.inf]]))
    assert capsys.readouterr().out == ""


def test_rangesow_result_types_follow_numpy():
    f32 = rangesow("RI", [1, 0], A([[0, 0], [3, 1]], dtype=np.float32), A([[0, 1], [1, 1]], dtype=np.float32))
    assert f32.dtype == np.float64
    boolean = rangesow("BG", [1, 0], A([[0.0, 0], [3, 1]]), A([[False, True], [True, True]]))
    assert boolean.dtype == np.float64 and boolean[5].tolist() == [1, 1]
    # the caller's varTypes entries end up in the last row, as given
    assert rangesow("RI", A([True, False]), A([[0.0, 0], [3, 1]]))[2].tolist() == [1, 0]


ENTRY_RANGES = A([[2.0, 1, 2], [6, 3, 6]])
ENTRY_BORDERS = A([[0, 0, 1], [1, 0, 0]])
ENTRY_BOUNDS = [[3, 1.1, 2], [6, 2.9, 5]]  # discrete, continuous, discrete; precision 1


def masked(values, mask):
    return np.ma.masked_array(values, mask=mask)


# Every varTypes, borders and precisions entry counts as Python compares it
# with 1 or 0 (and reads it as float), whatever holds it.
ENTRY_FORMS = {
    "int lists": ([1, 0, 1], ENTRY_BORDERS, [1, 1, 1], ENTRY_BOUNDS),
    "mixed scalar types": ([True, 0.0, np.int64(1)], ENTRY_BORDERS, [True, 1.0, np.int64(1)], ENTRY_BOUNDS),
    "int8 and float16": (A([1, 0, 1], np.int8), ENTRY_BORDERS.astype(np.float16), [1, 1, 1], ENTRY_BOUNDS),
    "uint64 and bool": (A([1, 0, 1], np.uint64), ENTRY_BORDERS.astype(bool), [np.float32(1)] * 3, ENTRY_BOUNDS),
    "bool varTypes": (A([True, False, True]), ENTRY_BORDERS, [1, 1, 1], ENTRY_BOUNDS),
    "object arrays": (A([1, 0, 1], object), ENTRY_BORDERS.astype(object), [1, 1, 1], ENTRY_BOUNDS),
    "float precisions": ([1, 0, 1], ENTRY_BORDERS, [1.0, 1.0, 1.0], ENTRY_BOUNDS),
    "precision 2": ([1, 0, 1], ENTRY_BORDERS, [0, 2, 0], [[3, 1.01, 2], [6, 2.99, 5]]),
    # a masked entry equals nothing: a masked type leaves its variable as
    # given, a masked border counts as included
    "masked varTypes": (masked([1, 0, 1], [0, 0, 1]), ENTRY_BORDERS, [1, 1, 1], [[3, 1.1, 2], [6, 2.9, 6]]),
    "masked borders": ([1, 0, 1], masked(ENTRY_BORDERS, [[1, 0, 0], [0, 1, 1]]), [1, 1, 1], [[2, 1.1, 2], [6, 3, 6]]),
    "varTypes 2 and -1": ([2, 0, -1], ENTRY_BORDERS, [1, 1, 1], [[2, 1.1, 2], [6, 2.9, 6]]),
    "string entries": (["1", 0, "0"], ENTRY_BORDERS, [1, 1, 1], [[2, 1.1, 2], [6, 2.9, 6]]),
}


@pytest.mark.parametrize("vartypes, borders, precisions, bounds", ENTRY_FORMS.values(), ids=ENTRY_FORMS)
def test_rangesow_compares_entries_as_python_does(vartypes, borders, precisions, bounds):
    args = ["RI", vartypes, ENTRY_RANGES, borders, precisions]
    before = snapshot(args)
    got = rangesow(*args)
    np.testing.assert_array_equal(np.asarray(got[:2], dtype=float), bounds)
    assert all(same(a, b) for a, b in zip(args, before))


def ref_fielddr(encoding, var_types, ranges, borders=None, precisions=None):
    """FieldDR by the steps, entry by entry in Python: (matrix, None), or
    (None, (lb, ub)) when the bound message is due."""
    n = len(var_types)
    types = [1] * n if encoding == "P" else list(var_types)
    lb, ub = np.array(ranges[0], dtype=float), np.array(ranges[1], dtype=float)
    lbin = [1] * n if borders is None else list(borders[0])
    ubin = [1] * n if borders is None else list(borders[1])
    whole = True
    for j in range(n):
        if types[j] == 1:
            lo, hi = lb[j], ub[j]
            if lbin[j] == 0 and np.floor(lo) == lo:
                lo += 0.6
            if ubin[j] == 0 and np.floor(hi) == hi:
                hi -= 0.6
            lb[j], ub[j] = np.ceil(lo), np.floor(hi)
            whole = whole and all(np.isfinite(x) and -(2.0**63) <= x < 2.0**63 for x in (lb[j], ub[j]))
    if encoding == "RI":
        p = [4] * n if precisions is None else precisions
        step = [1 / 10 ** int(x) if x == int(x) and 0 <= x <= 22 else 1 / 10.0 ** x for x in p[:n]]
        for j in range(n):
            if types[j] == 0 and ubin[j] == 0:
                ub[j] -= step[j]
        for j in range(n):
            if types[j] == 0 and lbin[j] == 0:
                lb[j] += step[j]
    with np.errstate(invalid="ignore"):
        if not whole or np.any(ub - lb < 0):
            return None, (lb, ub)
    last = np.ones(n, np.int32) if encoding == "P" else np.asarray(var_types)
    return np.vstack([lb, ub, last]), None


class Sub(np.ndarray):
    """An ndarray subclass that changes nothing: its rows are read through
    NumPy, entry by entry, as any other object's are."""


# Columns of every kind (continuous, discrete, neither) with every pair of
# borders (2 counts as included), over bounds that are whole, fractional,
# signed zeros, near and past 2^51 and 2^52, and precisions of every form;
# 3 x 13 x 5 = 195 columns, an odd count.
FIELD_LOWS = [-2.5, -0.5, -0.0, 0.0, 0.5, 1.0, 3.0, -7.25, 2.0**51 - 1.5, 2.0**51, 2.0**52 + 2, 1e15 + 0.5, -(2.0**60)]
FIELD_BORDERS = [(1, 1), (0, 1), (1, 0), (0, 0), (2, 0)]
FIELD_COLUMNS = [(t, lo, lo + 5 if abs(lo) < 2**55 else lo + 4096, bl, bh)
                 for t in (0, 1, 2) for lo in FIELD_LOWS for bl, bh in FIELD_BORDERS]
# Columns whose bounds are FieldDR's already (whole, signed zeros, up to
# 2^51 - 1 in magnitude, borders included), 29 of them.
FIELD_SETTLED = [(t, lo, hi, 1, b) for t in (0, 1, 2) for b in (1, 2)
                 for lo, hi in [(-0.0, 0.0), (-3.0, 7.0), (0.0, 2.0**51 - 1), (-(2.0**51) + 1, -5.0), (4.0, 4.0)]][:-1]
FIELD_PRECISIONS = [0, 1, 2, 2.5, 4, 22, 25]


def _field_args(columns, types_dtype, bounds_dtype, borders_dtype, precisions):
    t, lo, hi, bl, bh = (list(c) for c in zip(*columns))
    borders = None if borders_dtype is None else A([bl, bh]).astype(borders_dtype)
    prec = None if precisions is None else [precisions[j % len(precisions)] for j in range(len(columns))]
    return A(t).astype(types_dtype), A([lo, hi]).astype(bounds_dtype), borders, prec


FIELD_FORMS = {
    "float64": (np.int64, np.float64, np.float64, None),
    "float64, precisions": (np.float64, np.float64, np.float64, FIELD_PRECISIONS),
    "no borders": (np.int64, np.float64, None, None),
    "int8 types, int borders": (np.int8, np.float64, np.int64, FIELD_PRECISIONS[::-1]),
    "uint64 types, bool borders": (np.uint64, np.float64, bool, None),
    "float16 types, float32 borders": (np.float16, np.float64, np.float32, None),
    "bool types, int bounds": (bool, np.int64, np.float64, None),
}

# Groups of columns that make a call fail: discrete bounds beyond 64 bits
# or not finite, a discrete range emptied by its borders, a continuous one
# emptied by its shrink (precision 0: a step of 1).
FIELD_FAILS = {
    "discrete inf": [(1, 0.0, np.inf, 1, 1)],
    "discrete nan": [(0, 0.0, 1.0, 1, 1), (1, np.nan, 3.0, 1, 1)],
    "discrete 2^63": [(1, 0.0, 2.0**63, 1, 1), (0, 0.0, 1.0, 1, 1), (2, 5.0, 1.0, 1, 1)],
    "discrete emptied": [(1, 2.0, 3.0, 0, 0)] + [(0, 0.0, 1.0, 1, 1)] * 4,
    "continuous emptied": [(0, 0.0, 1.5, 0, 0)] * 3,
    "crossed, neither kind": [(2, 1.0, 0.0, 1, 1)],
    "crossed, settled": [(1, 0.0, 3.0, 1, 1), (0, 2.0, 1.0, 1, 1), (0, 2.0, 3.0, 1, 1)],
}


def _fielddr_twins(encoding, args):
    """The call on plain arrays, and the same through the entry-by-entry
    path (a list of types, the ranges as a subclass), with what each printed."""
    types, ranges, borders, prec = args
    twin = (types.tolist(), ranges.view(Sub), borders, prec)
    return [(encoding, *args), (encoding, *twin)]


@pytest.mark.parametrize("encoding", ["RI", "P"])
@pytest.mark.parametrize("form", FIELD_FORMS.values(), ids=FIELD_FORMS)
def test_rangesow_whole_arrays_match_the_steps_bit_for_bit(encoding, form):
    # every kind of column; columns already settled (an odd count); a part
    # of the first columns, an even count
    for columns in (FIELD_COLUMNS, FIELD_SETTLED, FIELD_COLUMNS[:40]):
        args = _field_args(columns, *form)
        expected, failed = ref_fielddr(encoding, *args)
        assert failed is None
        for call in _fielddr_twins(encoding, args):
            before = snapshot(call)
            assert bits_equal(rangesow(*call), expected)
            assert all(same(a, b) for a, b in zip(call, before))


@pytest.mark.parametrize("encoding", ["RI", "P"])
@pytest.mark.parametrize("group", FIELD_FAILS.values(), ids=FIELD_FAILS)
def test_rangesow_whole_arrays_fail_as_the_steps_do(capsys, encoding, group):
    args = _field_args(group, np.int64, np.float64, np.int64, [0])
    expected, failed = ref_fielddr(encoding, *args)
    if failed is None:  # "P" settles every column as discrete
        assert bits_equal(rangesow(encoding, *args), expected)
        return
    lines = [f"('The lower bound is:', {failed[0]!r})", f"('The upper bound is:', {failed[1]!r})", ""]
    for call in _fielddr_twins(encoding, args):
        with raises_error(RS, BOUND_RIP):
            rangesow(*call)
        assert capsys.readouterr().out == "\n".join(lines)


def test_rangesow_discrete_bits_over_the_whole_int64_range():
    # 2^63 - 1024 is the largest float64 below 2^63: the count of values,
    # 2^64 - 1023, exceeds int64 and needs 64 bits
    with raises_error(RS, "The length of the code should not be bigger than 31. "
                          "(当使用二进制/格雷码编码时，变量对应的二进制/格雷码长度不能超过31。)"):
        rangesow("BG", [1], A([[-(2.0**63)], [2.0**63 - 1024]]))
    assert rangesow("BG", [1], A([[-(2.0**63)], [-(2.0**63) + 2**31 - 2048]]))[0, 0] == 31


# ---------------------------------------------------- uniform creators

def ref_uniform(nind, field, discrete, seed, parallel, rounded):
    """Reference of the three uniform creators' routine."""
    lbs = field[0].astype(float)
    ubs = field[1].astype(float)
    lind = lbs.size
    for j in range(lind):
        if discrete[j]:
            lbs[j] -= 0.499999
            ubs[j] += 0.499999
    span = np.abs(ubs - lbs)
    out = np.empty((nind, lind))
    if not parallel:
        crand.seed(seed)
    for i in range(nind):
        if parallel:
            crand.seed(seed + i)
        for j in range(lind):
            x = crand.uniform(float(lbs[j]), float(span[j]))
            out[i, j] = c_round(x) if rounded[j] else x
    return out


FIELDS = {
    "mixed": A([[0.0, -5, 1.5, 0], [1, 5, 2.5, 0], [0, 1, 0, 1]]),
    "continuous": A([[-1.0, 10], [1, 1e6], [0, 0]]),
    "discrete": A([[-3.0, 0, 100], [-1, 1, 2**20], [1, 1, 1]]),
    "odd varTypes": A([[0.0, 0, 0, 0], [10, 10, 10, 10], [0.5, 1.7, 2, -1]]),
    "equal bounds": A([[4.0, 2.5, 7], [4, 2.5, 7], [1, 1, 0]]),
    "reversed": A([[5.0, 5], [3, 3], [0, 1]]),
    "zero lower": A([[0.0], [3], [1]]),
    # entries that int32 cannot hold convert through NumPy (INT_MIN, with
    # NumPy's warning), the rest by truncation in the call
    "varTypes beyond int32": A([[0.0] * 7, [10] * 7, [np.nan, np.inf, -np.inf, 2**31, -(2**31) - 1, 1.9999, -0.5]]),
}


@pytest.mark.filterwarnings("ignore:invalid value encountered in cast")
@pytest.mark.parametrize("parallel", [False, True, None])
@pytest.mark.parametrize("field", FIELDS)
def test_mixsow_replays(field, parallel):
    F = FIELDS[field]
    np.random.seed(7)
    seed = next_seed()
    vt = F[2].astype(np.int32)
    got, ref = replay(lambda: mixsow(6, F, parallel),
                      lambda: ref_uniform(6, F, vt == 1, seed, bool(parallel), vt == 1))
    if (vt != 0).all():
        ref = ref.astype(np.int32)
    assert bits_equal(got, ref)


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("field", FIELDS)
def test_intsow_and_realsow_replay(field, parallel):
    F = FIELDS[field]
    n = F.shape[1]
    np.random.seed(11)
    seed = next_seed()
    got, ref = replay(lambda: intsow(5, F, parallel), lambda: ref_uniform(5, F, [True] * n, seed, parallel, [True] * n))
    assert bits_equal(got, ref.astype(np.int32))
    seed = next_seed()
    got, ref = replay(lambda: realsow(5, F, parallel),
                      lambda: ref_uniform(5, F, [False] * n, seed, parallel, [False] * n))
    assert bits_equal(got, ref)


@pytest.mark.parametrize("parallel", [False, True])
def test_creators_agree_with_mixsow(parallel):
    F = A([[-2.0, 0, 3], [2, 9, 3], [0, 0, 0]])
    ints, reals = F.copy(), F.copy()
    ints[2] = 1
    for creator, field in ((intsow, ints), (realsow, reals)):
        np.random.seed(3)
        a, b = replay(lambda: creator(4, field, parallel), lambda: np.random.seed(3) or mixsow(4, field, parallel))
        assert bits_equal(a, b)


def test_creator_value_sets():
    np.random.seed(0)
    assert set(intsow(400, A([[0.3], [2.7], [0]])).ravel()) == {0, 1, 2, 3}
    assert set(intsow(400, A([[-3.0], [-1], [0]])).ravel()) == {-3, -2, -1}
    assert set(intsow(50, A([[4.0], [4], [0]])).ravel()) == {4}
    assert set(intsow(400, A([[2.5], [2.5], [0]])).ravel()) == {2, 3}
    assert set(mixsow(50, A([[4.0], [4], [1]])).ravel()) == {4}
    reals = realsow(400, A([[5.0, 2], [3, 2], [1, 1]]))
    assert (reals[:, 0] >= 5).all() and (reals[:, 0] < 7).all() and (reals[:, 1] == 2).all()
    assert (reals[:, 0] != np.round(reals[:, 0])).any()
    ints = mixsow(400, A([[0.0], [10], [2]]))
    assert ints.dtype == np.int32 and set(ints.ravel()) == set(range(10))


@pytest.mark.parametrize("value", [np.nan, np.inf, 2.0**31, -(2.0**31) - 1, 2.0**31 - 0.5, -(2.0**31) - 0.5, 1.5])
def test_mixsow_var_types_warn_as_numpy_converts(value):
    F = A([[0.0, 0], [5, 5], [value, 1]])
    with warnings.catch_warnings(record=True) as expected:
        warnings.simplefilter("always")
        F[2].astype(np.int32)
    with warnings.catch_warnings(record=True) as got:
        warnings.simplefilter("always")
        mixsow(3, F)
    assert [str(w.message) for w in got] == [str(w.message) for w in expected]


def test_mixsow_keeps_negative_zero():
    np.random.seed(1)
    col = mixsow(400, A([[0.0, 0], [3, 1], [1, 0]]))[:, 0]
    zeros = col[col == 0]
    assert np.signbit(zeros).any() and not np.signbit(zeros).all()


@pytest.mark.parametrize("creator", [mixsow, intsow, realsow])
def test_creator_shapes_and_layouts(creator):
    F = A([[0.0, -1, 2], [9, 1, 3], [1, 0, 1]])
    for parallel in (False, True):
        np.random.seed(5)
        ref = creator(3, F, parallel)
        for other in (np.asfortranarray(F), F.T.copy().T, A([[0, -1, 2], [9, 1, 3], [1, 0, 1]], dtype=np.int64)):
            np.random.seed(5)
            assert bits_equal(creator(3, other, parallel), ref)
    np.random.seed(5)
    empty = creator(4, np.zeros((3, 0)))
    assert empty.shape == (4, 0) and empty.dtype == (np.float64 if creator is realsow else np.int32)
    assert next_seed() == seed_after_one_draw(5)  # the seed was drawn, once


@pytest.mark.parametrize("creator", [mixsow, intsow, realsow])
@pytest.mark.parametrize(
    "nind, field, parallel, error",
    [
        (0, A([[1.0]]), 1, "Parallel"),
        (5, np.zeros((3, 2)), np.bool_(True), "Parallel"),
        (0, np.zeros(3), False, ValueError),
        (0, np.zeros((3, 2, 1)), False, ValueError),
        (0, [[0, 1], [0, 1], [0, 1]], False, AttributeError),
        (0, np.zeros((2, 2)), False, "Nind"),
        (-3, np.zeros((3, 2)), False, "Nind"),
        (5.0, np.zeros((3, 2)), False, "Nind"),
        ("5", np.zeros((3, 2)), False, "Nind"),
        (np.int64(5), np.zeros((3, 2)), False, "Nind"),
        (False, np.zeros((3, 2)), False, "Nind"),
        (5, np.zeros((2, 2)), False, "FieldDR"),
        (5, np.zeros((4, 2)), None, "FieldDR"),
    ],
)
def test_creator_checks(creator, nind, field, parallel, error):
    name = creator.__name__
    texts = {
        "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
        "Nind": "Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)",
        "FieldDR": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须是3行的Numpy ndarray类型矩阵。)",
    }
    np.random.seed(9)
    before = next_seed()
    ctx = raises_error(name, texts[error]) if isinstance(error, str) else pytest.raises(error)
    with ctx:
        creator(nind, field, parallel)
    assert next_seed() == before  # a failed check draws no seed


def test_intsow_gives_defined_values_for_unrepresentable_bounds():
    np.random.seed(2)
    got = intsow(3, A([[np.nan, -np.inf, 0, 1e300], [1, np.inf, np.nan, 1e301], [1, 1, 1, 1]]))
    assert (got == np.iinfo(np.int32).min).all()


# ----------------------------------------------------------------- bitsow

def test_bitsow_draws_from_numpy():
    crand.seed(99)
    after_c = crand.rand()
    crand.seed(99)
    np.random.seed(4)
    got = bitsow(6, 9)
    np.random.seed(4)
    ref = np.random.randint(2, size=(6, 9))
    assert bits_equal(got, ref) and got.dtype == np.dtype(int)
    assert crand.rand() == after_c  # the C generator was not touched
    for params2 in (True, "x", np.ones(3)):
        np.random.seed(4)
        assert bits_equal(bitsow(6, 9, params2), ref)
    np.random.seed(4)
    one = bitsow(1, 1)
    np.random.seed(4)
    assert bits_equal(one, np.random.randint(2, size=(1, 1)))


@pytest.mark.parametrize(
    "nind, lind, which",
    [(0, 3, "Nind"), (-1, 3, "Nind"), (4.0, 3, "Nind"), ("4", 3, "Nind"), (np.int64(4), 3, "Nind"),
     (False, 3, "Nind"), (0, 0, "Nind"), (3, 0, "Lind"), (3, -1, "Lind"), (3, 4.0, "Lind"),
     (3, np.int32(4), "Lind"), (3, False, "Lind")],
)
def test_bitsow_checks(nind, lind, which):
    text = {"Nind": "Nind must be a int number > 0. (种群个体数Nind必须是大于0的int类型数。)",
            "Lind": "Lind must be a int number > 0. (染色体长度Lind必须是大于0的int类型数。)"}[which]
    state = np.random.get_state()[1].copy()
    with raises_error("bitsow", text):
        bitsow(nind, lind)
    assert (np.random.get_state()[1] == state).all()


# ---------------------------------------------------------------- permsow

def ref_perm(nind, lind, lb, ub, seed, parallel):
    """The rest-pool draw of each row, slot -> index (absent: its own)."""
    n = ub - lb + 1
    out = np.empty((nind, lind), np.int32)
    if not parallel:
        crand.seed(seed)
    for i in range(nind):
        if parallel:
            crand.seed(seed + i)
        pool, rest = {}, n
        for j in range(lind):
            k = crand.rand() % rest
            drawn = pool.get(k, k)
            pool[k] = pool.get(rest - 1, rest - 1)
            out[i, j] = lb + drawn
            if rest - 1:
                rest -= 1
            else:
                pool, rest = {}, n
    return out


def pfield(lb, ub, lind):
    return np.array([[lb] * lind, [ub] * lind, [1] * lind], dtype=float)


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize(
    "lb, ub, lind",
    [
        (1, 5, 3),
        (1, 5, 5),
        (0, 0, 1),
        (-7, 20, 28),
        (1, 8, 8),  # every row a whole permutation: the pool runs dry at its last draw
        (0, 60000, 3),  # a dense pool far wider than a row: each row resets what it wrote
        (0, 70000, 4),  # beyond the dense limit: sparse pool
        (-(2**31), 2**31 - 1, 6),  # the whole int32 range: 2^32 values
        (0, 2**30, 3),
    ],
)
def test_permsow_replays(lb, ub, lind, parallel):
    np.random.seed(21)
    seed = next_seed()
    got, ref = replay(lambda: permsow(5, pfield(lb, ub, lind), parallel),
                      lambda: ref_perm(5, lind, lb, ub, seed, parallel))
    assert bits_equal(got, ref)
    assert all(len(set(row)) == lind for row in got.tolist())
    assert got.min() >= lb and got.max() <= ub


def test_permsow_rows():
    np.random.seed(0)
    full = permsow(50, pfield(1, 5, 5))
    assert all(sorted(r) == [1, 2, 3, 4, 5] for r in full.tolist())
    assert len({tuple(r) for r in full.tolist()}) > 20
    trunc = permsow(200, A([[0.7] * 5, [4.9] * 5, [0] * 5]))
    assert sorted(set(trunc.ravel())) == [0, 1, 2, 3, 4]
    assert permsow(3, A([[-1.5] * 2, [0.0] * 2, [1] * 2])).min() == -1
    assert (permsow(4, pfield(9, 9, 1)) == 9).all()
    # Nind as the C int it is bound to: 5.9 is 5, True is 1
    for nind, count in ((5.9, 5), (True, 1), (np.int64(3), 3)):
        np.random.seed(2)
        got = permsow(nind, pfield(1, 5, 2))
        np.random.seed(2)
        assert bits_equal(got, permsow(count, pfield(1, 5, 2)))
    np.random.seed(1)
    a = permsow(3, A([[1, 1], [4, 4], [0, 0]]))
    np.random.seed(1)
    assert bits_equal(permsow(3, A([[1, 1], [4, 4], [np.nan, 0.5]]), None), a)
    # the bound rows in any element type and layout
    wide = np.zeros((3, 4))
    wide[:, ::2] = [[1, 1], [4, 4], [0, 0]]
    for field in (A([[1, 1], [4, 4], [0, 0]], dtype=np.int64), A([[1, 1], [4, 4], [0, 0]], dtype=np.int32),
                  A([[1, 1], [4, 4], [0, 0]], dtype=np.float32), np.asfortranarray(A([[1.0, 1], [4, 4], [0, 0]])),
                  wide[:, ::2], A([[1, 1], [4, 4], [0, 0]]).view(np.matrix)):
        np.random.seed(1)
        assert bits_equal(permsow(3, field), a)
    np.random.seed(1)
    zero = permsow(3, A([[0.0, 0.0], [4, 4], [1, 1]]))
    np.random.seed(1)
    assert bits_equal(permsow(3, A([[0.0, -0.0], [4, 4], [1, 1]])), zero)  # -0.0 == 0.0


PERM = {
    "Nind": "Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)",
    "syntax": "Invalid syntax of FieldDR. (FieldDR的格式错误。)",
    "FieldDR": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须是3行的Numpy ndarray类型矩阵。)",
    "Lind": ("Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. "
             "(编码长度Lind必须不大于Ub - Lb + 1，详见help(permsow)。)"),
    "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
}


@pytest.mark.parametrize(
    "nind, field, parallel, error",
    [
        (0, A([[1, 1, 2]]), 1, "Nind"),
        (-2, pfield(1, 5, 2), False, "Nind"),
        (0.7, pfield(1, 5, 2), False, "Nind"),
        (False, pfield(1, 5, 2), False, "Nind"),
        ("5", pfield(1, 5, 2), False, TypeError),
        (None, pfield(1, 5, 2), False, TypeError),
        (2**31, pfield(1, 5, 2), False, OverflowError),
        (float("nan"), pfield(1, 5, 2), False, ValueError),
        (3, A([[1, 1, 2], [5, 5, 5]]), 1, "syntax"),
        (3, A([[1, 1], [5, 6], [1, 1]]), 1, "syntax"),
        (3, A([[1, np.nan], [5, 5], [1, 1]]), 1, "syntax"),
        (3, A([[np.nan, np.nan], [5, 5], [1, 1]]), 1, "syntax"),
        (3, A([[1, 1], [5, 6], [1, 1]], dtype=np.int64), 1, "syntax"),
        (3, A([[1, 2], [5, 5], [1, 1]], dtype=np.int32), 1, "syntax"),
        (3, A([[1, 2], [5, 5], [1, 1]], dtype=np.int16), 1, "syntax"),
        (3, np.asfortranarray(A([[1.0, 1, 1], [5, 5, 4], [1, 1, 1]])), 1, "syntax"),
        (3, np.arange(12.0).reshape(3, 4)[:, ::2], 1, "syntax"),
        (3, pfield(1, 5, 2)[:2], 1, "FieldDR"),
        (3, np.vstack([pfield(1, 5, 2), [[0, 0]]]), 1, "FieldDR"),
        (3, pfield(1, 5, 6), 1, "Lind"),
        (3, pfield(9, 9, 2), 1, "Lind"),
        (3, pfield(5, 1, 1), 1, "Lind"),
        (3, pfield(1, 5, 5), 1, "Parallel"),
        (3, pfield(1, 5, 5), np.bool_(False), "Parallel"),
        (3, [[1, 1], [5, 5], [1, 1]], False, TypeError),
        (3, A([1, 1]), False, IndexError),
        (3, np.zeros((3, 0)), False, IndexError),
        (3, A([[1, 1]]), False, IndexError),
        (3, A([[np.inf], [np.inf], [1]]), False, OverflowError),
        (3, pfield(0, 2**31, 2), False, OverflowError),
    ],
)
def test_permsow_checks(nind, field, parallel, error):
    np.random.seed(9)
    before = next_seed()
    ctx = raises_error("permsow", PERM[error]) if isinstance(error, str) else pytest.raises(error)
    with ctx:
        permsow(nind, field, parallel)
    assert next_seed() == before


@needs_address_limit
def test_permsow_pool_allocation_failure_is_memory_error():
    proc = run_isolated(
        """
        import resource
        import numpy as np
        from vemdar.core.permsow import permsow
        lind = 2**22
        field = np.array([[0] * lind, [4 * lind + 65536 - 1] * lind, [1] * lind], dtype=np.int32)
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (used + 64 * 2**20, hard))
        try:
            permsow(1, field)
        except MemoryError:
            print("MemoryError")
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "MemoryError"


# ----------------------------------------------------------------- popsow

POP = {
    "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    "Nind": "Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)",
    "Encoding": "Encoding must be BG,RIorP. (种群染色体编码方式必须为BG,RI或P。)",
}


class Str(str):
    pass


def test_popsow_matches_the_creators():
    FD = rangesow("BG", [0, 1], A([[0.0, 0], [1, 5]]))
    FR = A([[0.0, -3], [1, 3], [0, 1]])
    FP = pfield(0, 9, 6)
    for parallel in (False, True):
        for encoding, field, direct in (
            ("BG", FD, lambda: bitsow(4, int(FD[0].sum()), parallel)),
            ("RI", FR, lambda: mixsow(4, FR, parallel)),
            ("P", FP, lambda: permsow(4, FP, parallel)),
            (Str("P"), FP, lambda: permsow(4, FP, parallel)),
        ):
            np.random.seed(8)
            got, expected = replay(lambda: popsow(encoding, 4, field, parallel), lambda: np.random.seed(8) or direct())
            assert bits_equal(got, expected)


def test_popsow_calls_the_bound_creator(monkeypatch):
    calls = []
    for name in ("bitsow", "mixsow", "permsow"):
        monkeypatch.setattr(popsow_module, name, lambda *a, _n=name: calls.append((_n, a)) or _n)
    FD = A([[3.0, 2, 5], [0, 0, 0]])
    assert popsow("BG", 7, FD) == "bitsow"
    assert popsow("RI", True, FD, None) == "mixsow"
    assert popsow("P", 2, FD, True) == "permsow"
    assert calls == [("bitsow", (7, 10, False)), ("mixsow", (True, FD, False)), ("permsow", (2, FD, True))]
    assert type(calls[0][1][1]) is int


@pytest.mark.parametrize(
    "encoding, nind, field, parallel, error",
    [
        ("BG", 3, A([[3.0]]), 1, "Parallel"),
        ("XX", 0, A([[3.0]]), np.bool_(True), "Parallel"),
        ("XX", 0, A([[3.0]]), False, "Nind"),
        ("P", 5.0, A([[3.0]]), False, "Nind"),
        ("P", "5", A([[3.0]]), False, "Nind"),
        ("P", np.int64(5), A([[3.0]]), False, "Nind"),
        ("P", False, A([[3.0]]), False, "Nind"),
        ("bg", 3, A([[3.0]]), False, "Encoding"),
        ("BG ", 3, A([[3.0]]), False, "Encoding"),
        (b"BG", 3, A([[3.0]]), False, "Encoding"),
        (None, 3, A([[3.0]]), False, "Encoding"),
        (1, 3, A([[3.0]]), False, "Encoding"),
        ("BG", 3, [[3.0]], False, TypeError),
        ("BG", 3, A([3.0]), False, IndexError),
        ("BG", 3, A([[np.nan]]), False, ValueError),
        ("BG", 3, A([[np.inf]]), False, OverflowError),
    ],
)
def test_popsow_checks(encoding, nind, field, parallel, error):
    np.random.seed(9)
    before = next_seed()
    ctx = raises_error("popsow", POP[error]) if isinstance(error, str) else pytest.raises(error)
    with ctx:
        popsow(encoding, nind, field, parallel)
    assert next_seed() == before


@pytest.mark.parametrize(
    "encoding, field, creator, text",
    [
        ("BG", A([[0.0, 0], [1, 1]]), "bitsow", "Lind must be a int number > 0. (染色体长度Lind必须是大于0的int类型数。)"),
        ("RI", np.zeros((2, 2)), "mixsow",
         "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须是3行的Numpy ndarray类型矩阵。)"),
        ("P", A([[1, 2], [5, 5], [1, 1]]), "permsow", PERM["syntax"]),
    ],
)
def test_popsow_passes_creator_errors_through(encoding, field, creator, text):
    with raises_error(creator, text):
        popsow(encoding, 3, field)


def test_popsow_import_needs_its_creators():
    proc = run_isolated(
        """
        import sys, types
        sys.modules["vemdar.core.bitsow"] = types.ModuleType("vemdar.core.bitsow")
        try:
            import vemdar.core.popsow
        except ImportError as e:
            print(type(e).__name__, e)
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "ImportError cannot import name 'bitsow' from 'vemdar.core.bitsow'"
    assert popsow_module.bitsow is bitsow_module.bitsow
