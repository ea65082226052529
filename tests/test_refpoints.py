"""Reference points, ideal points and distances: simplexpts (and comb),
gridpts, apexpts and spanmeter."""

import inspect
import itertools
import math
import textwrap
import warnings

import numpy as np
import pytest

from conftest import needs_address_limit, peak_growth, raises_error, same, snapshot, sparse_cv_setup
from vemdar.core.apexpts import apexpts
from vemdar.core.gridpts import gridpts
from vemdar.core.simplexpts import comb, simplexpts
from vemdar.core.spanmeter import spanmeter

A = np.array
nan = float("nan")
EPS = 1e-6


# ------------------------------------------------------------- simplexpts

SIMPLEX_MSG = {
    1: "Div must be an int number which is bigger than 0 when it it not None. "
    "(当参数Div非None时，它必须是一个大于0的int型整数。)",
    2: "NUM must be None when Div is not None. (当参数Div非None时，参数NUM必须为空。)",
    3: "NUM must be an int number which is bigger than 0 when it it not None. "
    "(当参数NUM非None时，它必须是一个大于0的int型整数。)",
    4: "The number of expected points must not be smaller than 2 when the dimension is 1. "
    "(当空间维数是1时，期望得到的点集大小不能小于2。)",
    5: "The number of expected points must not be smaller than the dimension. (期望得到的点集大小不能小于空间的维数。)",
    6: "One of the NUM and Div must not be None. (当参数NUM和参数Div必须不能同时为空。)",
}


def ref_comb(n, m):
    return math.factorial(n) / (math.factorial(m) * math.factorial(n - m))


def ref_search(Dim, NUM, H, LHS, RHS):
    """The division search in the interpreter's arithmetic: a float LHS
    compared exactly with the integer RHS."""
    while LHS <= RHS:
        H += 1
        LHS = LHS * (H + Dim - 1) / H
    return H - 1


def ref_lattice(H, Dim):
    c = np.array(list(itertools.combinations(range(H + Dim - 1), Dim - 1)))
    c = c - np.tile(np.arange(Dim - 1), (round(ref_comb(H + Dim - 1, Dim - 1)), 1))
    zeros = np.zeros((c.shape[0], 1))
    return (np.hstack([c, zeros + H]) - np.hstack([zeros, c])) / H


def ref_simplex(Dim, NUM=None, Div=None):
    """The simplex-lattice construction step by step with itertools, the
    factorial arithmetic and NumPy, with at least one division."""
    if Div is not None:
        H1 = Div
        if Dim == 1:
            return [np.array([np.linspace(0, 1, Div + 1)]).T, Div + 1]
        NUM = round(ref_comb(H1 + Dim - 1, Dim - 1))
    else:
        if Dim == 1:
            return [np.array([np.linspace(0, 1, NUM)]).T, NUM]
        H1 = ref_search(Dim, NUM, 1, math.factorial(Dim) / 1, math.factorial(Dim - 1) * NUM)
        H1 = max(H1, 1)
    Point = ref_lattice(H1, Dim)
    if H1 < Dim:
        comb_H1 = round(ref_comb(H1 + Dim - 1, Dim - 1))
        H2 = ref_search(Dim, NUM, 0, math.factorial(Dim - 1) / 1, (NUM - comb_H1) * math.factorial(Dim - 1))
        if H2 > 0:
            Point = np.vstack([Point, ref_lattice(H2, Dim) / 2 + 1 / (2 * Dim)])
    Point[Point < 1e-6] = 1e-6
    return Point, Point.shape[0]


# Every exact lattice size C(H + D - 1, D - 1) for D 15 .. 30 and H 1 .. 3:
# from D 20 on the search's rounded product stops one division early there.
EXACT_SIZES = [(d, math.comb(h + d - 1, d - 1)) for d in range(15, 31) for h in (1, 2, 3)]
SIMPLEX_CASES = (
    [(3, None, d) for d in (1, 2, 5, 12)]
    + [(2, None, 7), (4, None, 3), (10, None, 2), (7, None, 1)]
    + [(2, n, None) for n in (2, 3, 5, 50)]
    + [(3, n, None) for n in (3, 6, 90, 91, 100)]
    + [(5, 20, None), (6, 30, None), (10, 100, None), (8, 9, None), (12, 500, None)]
    + [(d, n, None) for d, n in EXACT_SIZES]
    + [(d, n + 1, None) for d, n in EXACT_SIZES[::4]]
    + [(1, None, 4), (1, 5, None), (1, 2, None)]
)


@pytest.mark.parametrize("Dim, NUM, Div", SIMPLEX_CASES, ids=[f"{d}-{n}-{v}" for d, n, v in SIMPLEX_CASES])
def test_simplexpts_matches_reference(Dim, NUM, Div):
    assert same(simplexpts(Dim, NUM, Div), ref_simplex(Dim, NUM, Div))


@pytest.mark.parametrize(
    "args, kwargs, rows",
    [
        ((3,), {"Div": 2}, [(EPS, EPS, 1), (EPS, 0.5, 0.5), (EPS, 1, EPS), (0.5, EPS, 0.5), (0.5, 0.5, EPS), (1, EPS, EPS)]),
        ((3, 6), {}, [(EPS, EPS, 1), (EPS, 0.5, 0.5), (EPS, 1, EPS), (0.5, EPS, 0.5), (0.5, 0.5, EPS), (1, EPS, EPS)]),
        ((3, 3), {}, [(EPS, EPS, 1), (EPS, 1, EPS), (1, EPS, EPS)]),
        ((2, 5), {}, [(EPS, 1), (0.25, 0.75), (0.5, 0.5), (0.75, 0.25), (1, EPS)]),
        ((3,), {"Div": True}, [(EPS, EPS, 1), (EPS, 1, EPS), (1, EPS, EPS)]),
    ],
    ids=["Div 2", "NUM 6", "NUM = Dim", "Dim 2", "Div True"],
)
def test_simplexpts_worked_examples(args, kwargs, rows):
    point, sizes = simplexpts(*args, **kwargs)
    assert type(sizes) is int and sizes == len(rows)
    assert point.dtype == np.float64 and point.flags.c_contiguous
    np.testing.assert_array_equal(point, np.array(rows, dtype=float))


@pytest.mark.parametrize(
    "args, sizes",
    [((3, 100), 91), ((3, None, 12), 91), ((3, 90), 78), ((10, 100), 65), ((5, 20), 20), ((10, None, 2), 55),
     ((22, 253), 44), ((22, 254), 253)],
    ids=["3-100", "3-Div12", "3-90", "10-100", "5-20", "10-Div2", "22-253 early stop", "22-254"],
)
def test_simplexpts_sizes(args, sizes):
    point, n = simplexpts(*args)
    assert n == sizes == point.shape[0]


def test_simplexpts_inner_layer_sits_halfway_to_the_centre():
    point, n = simplexpts(10, 100)
    assert n == 65
    np.testing.assert_array_equal(point[55], [0.05] * 9 + [0.55])
    np.testing.assert_array_equal(point[-1], [0.55] + [0.05] * 9)


@pytest.mark.parametrize("Dim, Div", [(2, 9), (3, 7), (4, 5), (6, 3), (9, 2)])
def test_simplexpts_points_are_the_whole_lattice_on_the_simplex(Dim, Div):
    point, n = simplexpts(Dim, Div=Div)
    assert n == math.comb(Div + Dim - 1, Dim - 1)  # the Das-Dennis count
    raw = np.where(point == EPS, 0.0, point)
    np.testing.assert_allclose(raw.sum(axis=1), 1.0, rtol=0, atol=1e-12)
    steps = raw * Div
    np.testing.assert_allclose(steps, np.round(steps), rtol=0, atol=1e-9)
    assert len({tuple(r) for r in np.round(steps).astype(int)}) == n
    assert point.min() == EPS


@pytest.mark.parametrize("Dim", [23, 25, 26, 28, 30])
def test_simplexpts_num_equal_to_dim_gives_the_unit_vectors(Dim):
    # The rounded Dim! lies above the exact value here: the plain search
    # ends with no division at all.
    assert ref_search(Dim, Dim, 1, math.factorial(Dim) / 1, math.factorial(Dim - 1) * Dim) == 0
    point, n = simplexpts(Dim, Dim)
    assert n == Dim
    np.testing.assert_array_equal(point, np.where(np.eye(Dim)[::-1] == 1, 1.0, EPS))


@pytest.mark.parametrize(
    "args, expected",
    [((1,), {"Div": 4}), ((1, 5), None)],
    ids=["Div 4", "NUM 5"],
)
def test_simplexpts_one_dimension_returns_a_list(args, expected):
    kwargs = expected or {}
    result = simplexpts(*args, **kwargs)
    assert type(result) is list and len(result) == 2
    column, n = result
    assert n == 5 and column.shape == (5, 1) and column.dtype == np.float64
    assert column[0, 0] == 0.0  # no floor in one dimension
    np.testing.assert_array_equal(column[:, 0], np.linspace(0, 1, 5))


@pytest.mark.parametrize(
    "args, kwargs, key",
    [
        ((3,), {}, 6),
        ((3, 10, 2), {}, 2),
        ((3, 10, 0), {}, 1),
        ((3, None, 12.0), {}, 1),
        ((3, None, np.int64(12)), {}, 1),
        ((3, None, -1), {}, 1),
        ((3, 12.0), {}, 3),
        ((3, np.int64(12)), {}, 3),
        ((3, 0), {}, 3),
        ((3, False), {}, 3),
        ((1, 1), {}, 4),
        ((1, True), {}, 4),
        ((4, 3), {}, 5),
        (("x", None, "y"), {}, 1),
    ],
    ids=["none", "both", "Div 0", "Div float", "Div np.int64", "Div negative", "NUM float", "NUM np.int64",
         "NUM 0", "NUM False", "line NUM 1", "line NUM True", "NUM < Dim", "Div first"],
)
def test_simplexpts_messages(args, kwargs, key):
    with raises_error("simplexpts", SIMPLEX_MSG[key]):
        simplexpts(*args, **kwargs)


@pytest.mark.parametrize(
    "args, exc",
    [
        ((0, 5), ValueError),
        ((-2, None, 3), ValueError),
        ((2.5, 5), TypeError),
        ((3.0, None, 2), TypeError),
        ((171, 200), OverflowError),
        ((3, 2**64), MemoryError),
        ((2, None, 2**64), (ValueError, MemoryError)),
        (("3", 5), TypeError),
    ],
    ids=["Dim 0", "Dim negative", "Dim fraction", "Dim float", "Dim 171", "NUM huge", "Div huge", "Dim str"],
)
def test_simplexpts_interpreter_errors(args, exc):
    with pytest.raises(exc):
        simplexpts(*args)


def test_simplexpts_numpy_integer_dimension_works_like_int():
    assert same(simplexpts(np.int64(4), 20), simplexpts(4, 20))


@pytest.mark.parametrize(
    "n, m, expected",
    [(5, 2, 10.0), (0, 0, 1.0), (7, 7, 1.0), (200, 100, float(math.comb(200, 100))), (True, 1, 1.0)],
)
def test_comb_values(n, m, expected):
    got = comb(n, m)
    assert type(got) is float and got == expected


@pytest.mark.parametrize(
    "n, m, exc",
    [(2, 5, ValueError), (-1, 0, ValueError), (2.5, 1, TypeError), ("5", 2, TypeError), (2000, 1000, OverflowError)],
    ids=["m > n", "n negative", "n fraction", "n str", "beyond doubles"],
)
def test_comb_bad_input_raises_interpreter_errors(n, m, exc):
    with pytest.raises(exc):
        comb(n, m)


def test_comb_signature_keywords_and_no_help_text():
    assert str(inspect.signature(comb)) == "(n, m)"
    assert comb(m=2, n=5) == 10.0
    assert comb.__doc__ is None
    with pytest.raises(TypeError):
        comb(5)


def test_simplexpts_help_title():
    assert simplexpts.__doc__.startswith("\nsimplexpts : function -(simplexpts)创建在单位超平面内均匀分布的点集。\n")


# ----------------------------------------------------------------- gridpts

GRID_MSG = "The NUM is too small to build a grid. (期望得到的点集大小NUM太小以至于无法生成一个完整的网格点集。)"


def ref_grid(Dim, NUM):
    n = int(NUM ** (1 / Dim))
    lins = np.linspace(0, 1, n)
    X = np.meshgrid(*[lins for _ in range(Dim)])
    Point = np.zeros((n**Dim, 0))
    for k in range(Dim):
        Point = np.hstack([Point, X[k].reshape(n**Dim, 1)])
    return Point, Point.shape[0]


GRID_CASES = [(2, 9), (2, 15), (3, 8), (3, 27), (3, 64), (3, 125), (3, 729), (3, 1000), (2, 100), (1, 7.9),
              (4, 16), (4, 10000), (5, 32), (4, 300), (6, 800), (2, 4)]


@pytest.mark.parametrize("Dim, NUM", GRID_CASES, ids=[f"{d}-{n}" for d, n in GRID_CASES])
def test_gridpts_matches_meshgrid_reference(Dim, NUM):
    point, sizes = gridpts(Dim, NUM)
    assert same((point, sizes), ref_grid(Dim, NUM))
    assert type(sizes) is int


@pytest.mark.parametrize(
    "Dim, NUM, sizes",
    [(3, 1000, 729), (3, 64, 27), (3, 125, 64), (3, 729, 512), (3, 27, 27), (2, 100, 100), (4, 16, 16), (5, 32, 32)],
)
def test_gridpts_size_follows_the_double_power(Dim, NUM, sizes):
    assert gridpts(Dim, NUM)[1] == sizes


@pytest.mark.parametrize(
    "Dim, NUM, rows",
    [
        (2, 9, [(0, 0), (0.5, 0), (1, 0), (0, 0.5), (0.5, 0.5), (1, 0.5), (0, 1), (0.5, 1), (1, 1)]),
        (3, 8, [(0, 0, 0), (0, 0, 1), (1, 0, 0), (1, 0, 1), (0, 1, 0), (0, 1, 1), (1, 1, 0), (1, 1, 1)]),
        (2, 4, [(0, 0), (1, 0), (0, 1), (1, 1)]),
    ],
    ids=["2-9", "3-8", "corners"],
)
def test_gridpts_worked_examples(Dim, NUM, rows):
    point, sizes = gridpts(Dim, NUM)
    assert sizes == len(rows) and point.dtype == np.float64
    np.testing.assert_array_equal(point, np.array(rows, dtype=float))


@pytest.mark.parametrize(
    "Dim, NUM, exc",
    [
        (2, 3, RuntimeError),
        (1, 1, RuntimeError),
        (3, 0, RuntimeError),
        (1, -5, RuntimeError),
        (-2, 1, RuntimeError),
        (0, 5, ZeroDivisionError),
        (2, -4, TypeError),
        (2.0, 9, TypeError),
        (-1, 0.5, TypeError),
        (2, float("inf"), OverflowError),
        (2, nan, ValueError),
    ],
    ids=["2-3", "1-1", "NUM 0", "1 negative", "Dim negative", "Dim 0", "complex root", "Dim float",
         "negative Dim fraction", "NUM inf", "NUM nan"],
)
def test_gridpts_failures(Dim, NUM, exc):
    with pytest.raises(exc) as info:
        gridpts(Dim, NUM)
    if exc is RuntimeError:
        assert str(info.value) == "error in gridpts: " + GRID_MSG


def test_gridpts_keywords_and_help():
    assert same(gridpts(NUM=9, Dim=2), gridpts(2, 9))
    assert gridpts.__doc__.startswith("\ngridpts : function -(gridpts)创建在单位超空间内均匀的网格点集。\n")


# ----------------------------------------------------------------- apexpts

APEX_MSG = {
    1: "reverse must be None, True or False. (传入参数reverse必须是None,True或者False。)",
    2: "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)",
    3: "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    4: "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
    5: "old_idealPoint must be a 1-D Numpy ndarray. (输入参数old_idealPoint必须是一个Numpy ndarray类型的一维数组。)",
    6: "old_idealPoint and ObjV disagree. (输入参数old_idealPoint和ObjV不匹配，其元素个数不能少于目标个数。)",
}


def ref_apex(ObjV, CV=None, maxormins=None, old=None, reverse=False):
    X = np.ascontiguousarray(ObjV).astype(float)
    if maxormins is not None:
        X = np.asarray(maxormins).astype(np.int32) * X
    if CV is not None and X.shape[0] > 0:
        X = X.copy()
        maxima = X[0].copy()
        for row in X[1:]:
            maxima = np.where(row > maxima, row, maxima)
        v = np.where(np.asarray(CV, dtype=float) > 0, CV, 0).sum(axis=1)
        X[v > 0] = maxima + v[v > 0, None]
    zm = X.max(axis=0) if reverse else X.min(axis=0)
    if old is None:
        return zm
    q = np.asarray(old, dtype=float)[: X.shape[1]]
    return np.where(zm <= q, q, zm) if reverse else np.where(q <= zm, q, zm)


@pytest.mark.parametrize(
    "args, kwargs, expected",
    [
        ((A([[1, 5], [2, 3]]),), {}, [1.0, 3.0]),
        ((A([[1, 5], [2, 3]]),), {"reverse": True}, [2.0, 5.0]),
        ((A([[1, 5], [2, 3]]), None, A([1, -1])), {}, [1.0, -5.0]),
        ((A([[1, 5], [2, 3]]), None, A([1, -1])), {"reverse": True}, [2.0, -3.0]),
        ((A([[3], [5]]), None, A([-1])), {}, [-5.0]),
        ((A([[1, 5], [2, 3]]), None, A([1.0, -1.0])), {}, [1.0, -5.0]),
        ((A([[1, 5], [2, 3]]), None, A([0.5, 1.0])), {}, [0.0, 3.0]),
        ((A([[1, 2], [3, 4]]), A([[0], [2]])), {}, [1.0, 2.0]),
        ((A([[1, 2], [3, 4]]), A([[0], [2]])), {"reverse": True}, [5.0, 6.0]),
        ((A([[1, 2], [3, 0]]), None, None, A([0.5, 1.0])), {}, [0.5, 0.0]),
        ((A([[1, 2], [3, 0]]), None, None, A([0.5, 1.0])), {"reverse": True}, [3.0, 2.0]),
        ((A([[4, 7]]), None, None, A([5, 5])), {}, [4.0, 5.0]),
        ((A([[4, 7]]), None, None, A([5, 5])), {"reverse": True}, [5.0, 7.0]),
        ((A([[4, 7]]),), {}, [4.0, 7.0]),
        ((A([[1.0, 2.0], [3.0, 0.0]]), None, None, A([0.5, 1.0, 99.0])), {}, [0.5, 0.0]),
        ((np.ones((2, 0)),), {}, []),
        ((np.ones((2, 0)), None, None, A([1.0])), {}, []),
    ],
    ids=["plain", "reverse", "maxormins", "maxormins reverse", "one column", "float maxormins",
         "fraction truncates", "CV", "CV reverse", "old", "old reverse", "one row old", "one row old reverse",
         "one row", "old longer", "no columns", "no columns old"],
)
def test_apexpts_examples(args, kwargs, expected):
    got = apexpts(*args, **kwargs)
    assert got.dtype == np.float64 and got.ndim == 1
    np.testing.assert_array_equal(got, np.array(expected, dtype=float))


@pytest.mark.parametrize("seed", range(6))
@pytest.mark.parametrize("reverse", [False, True])
def test_apexpts_matches_reference(seed, reverse):
    rng = np.random.default_rng(seed)
    n, m = rng.integers(1, 9), rng.integers(1, 5)
    ObjV = rng.normal(size=(n, m))
    CV = np.where(rng.random((n, 2)) < 0.3, rng.random((n, 2)), -rng.random((n, 2)))
    maxormins = rng.choice([-1, 1], m)
    old = rng.normal(size=m + seed % 2)
    args = [ObjV, CV, maxormins, old]
    before = snapshot(args)
    got = apexpts(*args, reverse=reverse)
    np.testing.assert_array_equal(got, ref_apex(ObjV, CV, maxormins, old, reverse))
    assert all(same(a, b) for a, b in zip(args, before))


def test_apexpts_old_point_wins_ties_and_yields_to_nan():
    zero = apexpts(A([[0.0], [1.0]]), None, None, A([-0.0]))
    assert zero[0] == 0 and math.copysign(1, zero[0]) == -1
    got = apexpts(A([[1.0, nan], [2.0, 3.0]]), None, None, A([nan, 0.0]))
    assert got[0] == 1.0 and np.isnan(got[1])
    assert np.isnan(apexpts(A([[1.0, nan], [2.0, 3.0]]))[1])


def test_apexpts_result_is_new_even_without_conversion():
    ObjV = A([[1.0, 2.0], [3.0, 4.0]])
    for got in (apexpts(ObjV), apexpts(A([[1.0, 2.0]]), None, None, A([0.0, 0.0]))):
        assert not np.shares_memory(got, ObjV)
    row = A([[4.0, 7.0]])
    got = apexpts(row)
    got[0] = 99
    assert row[0, 0] == 4.0


@needs_address_limit
@pytest.mark.parametrize("maxormins", [None, "np.array([1, -1, 1, 1, -1])"])
def test_apexpts_punishes_its_one_copy_of_objv(maxormins):
    # The sign adjustment, or else a float64 copy of ObjV, is punished in
    # place: the peak grows by one copy of ObjV, not two.
    n, m = 200000, 5
    setup = textwrap.dedent(sparse_cv_setup(n, m, 84)) + textwrap.dedent(f"""
        from vemdar.core.apexpts import apexpts
        apexpts(X[:50], CV[:50], {maxormins})
    """)
    assert peak_growth(setup, f"apexpts(X, CV, {maxormins})") < 1.5 * n * m * 8


def test_apexpts_all_feasible_cv_changes_nothing_and_integer_input_matches_float():
    ObjV = A([[1, 2], [3, 0], [2, 2]])
    assert same(apexpts(ObjV, A([[0.0], [-1.0], [0.0]])), apexpts(ObjV))
    assert same(apexpts(ObjV, None, None, A([1, 1])), apexpts(ObjV.astype(float), None, None, A([1.0, 1.0])))


@pytest.mark.parametrize("old", [A([]), A([1.0]), A([np.nan])], ids=["empty", "one", "nan"])
def test_apexpts_short_old_ideal_point_is_refused(old):
    with raises_error("apexpts", APEX_MSG[6]):
        apexpts(A([[1.0, 2.0], [3.0, 4.0]]), None, None, old)


@pytest.mark.parametrize(
    "args, kwargs, key",
    [
        ((A([[1.0]]),), {"reverse": 1}, 1),
        ((A([[1.0]]),), {"reverse": 0}, 1),
        ((A([[1.0]]),), {"reverse": np.bool_(True)}, 1),
        (([[1.0]],), {"reverse": 1}, 1),
        (([[1.0]],), {}, 2),
        ((A([1.0]),), {}, 2),
        ((np.ones((2, 2, 2)),), {}, 2),
        ((A([[1.0, 2.0]]), None, [1, 1]), {}, 3),
        ((A([[1.0, 2.0]]), None, A([[1, 1]])), {}, 3),
        ((A([[1.0, 2.0]]), None, A([1, 1, 1])), {}, 3),
        ((A([[1.0, 2.0]]), A([1.0]), A([1, 1, 1])), {}, 3),
        ((A([[1.0, 2.0]]), A([1.0])), {}, 4),
        ((A([[1.0, 2.0]]), A([[1.0], [2.0]])), {}, 4),
        ((A([[1.0, 2.0]]), A([[1.0]]), None, [1.0, 2.0]), {}, 5),
        ((A([[1.0, 2.0]]), None, None, A([[1.0, 2.0]])), {}, 5),
        ((A([[1.0, 2.0]]), None, None, A(1.0)), {}, 5),
    ],
    ids=["reverse 1", "reverse 0", "reverse np.bool_", "reverse first", "ObjV list", "ObjV 1-D", "ObjV 3-D",
         "maxormins list", "maxormins 2-D", "maxormins length", "maxormins before CV", "CV 1-D", "CV rows",
         "old list", "old 2-D", "old 0-D"],
)
def test_apexpts_messages(args, kwargs, key):
    before = snapshot(args)
    with raises_error("apexpts", APEX_MSG[key]):
        apexpts(*args, **kwargs)
    assert all(same(a, b) for a, b in zip(args, before))


def test_apexpts_interpreter_errors():
    assert same(apexpts(A([[1.0, 2.0]]), reverse=None), A([1.0, 2.0]))
    with pytest.raises(AttributeError):
        apexpts(A([[1.0, 2.0]]), [[1.0]])
    with pytest.raises(ValueError):
        apexpts(np.zeros((0, 2)))
    with pytest.raises(ValueError):
        apexpts(np.zeros((0, 2)), np.zeros((0, 1)), None, A([1.0, 2.0]))


# --------------------------------------------------------------- spanmeter

SPAN_MSG = {
    1: "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    2: "The column of A must be equal to that of B. (传入参数A和B的列数必须相等。)",
    3: "The metric can only be euclidean, cityblock, cosine, or cosine_similarity. "
    "(metric允许的取值为：euclidean, cityblock, cosine, or cosine_similarity。)",
    4: "A and B must be 2-D Numpy ndarrays. (传入参数A和B必须是二维的Numpy ndarray类型矩阵。)",
}
METRICS = ["euclidean", "cityblock", "cosine", "cosine_similarity"]


def ref_span(A_, B_, metric):
    """Distances summed column by column in order; cosine through unit rows
    (norms summed in order, then a division) and NumPy's matrix product,
    with the rows normalised once when A and B are one object."""
    one = A_ is B_
    A_, B_ = np.asarray(A_, dtype=float), np.asarray(B_, dtype=float)
    if metric in ("euclidean", "cityblock"):
        s = np.zeros((A_.shape[0], B_.shape[0]))
        with np.errstate(invalid="ignore", over="ignore"):
            for k in range(A_.shape[1]):
                d = A_[:, k][:, None] - B_[:, k][None, :]
                s = s + (d * d if metric == "euclidean" else np.abs(d))
        return np.sqrt(s) if metric == "euclidean" else s

    def unit(X):
        n = np.zeros(X.shape[0])
        with np.errstate(over="ignore"):
            for k in range(X.shape[1]):
                n = n + X[:, k] * X[:, k]
        with np.errstate(invalid="ignore", divide="ignore"):
            return X / np.sqrt(n)[:, None]

    ua = unit(A_)
    with np.errstate(invalid="ignore", over="ignore"):
        sim = np.matmul(ua, (ua if one else unit(B_)).T)
    return 1.0 - sim if metric == "cosine" else sim


def _pair(seed, ra, rb, col):
    rng = np.random.default_rng(seed)
    return rng.normal(size=(ra, col)), rng.normal(size=(rb, col))


SPAN_SHAPES = [(5, 7, 3), (1, 1, 1), (9, 17, 10), (16, 8, 1), (33, 20, 12)]


@pytest.mark.parametrize("metric", METRICS)
@pytest.mark.parametrize("shape", SPAN_SHAPES, ids=[f"{a}x{b}x{c}" for a, b, c in SPAN_SHAPES])
def test_spanmeter_matches_reference(metric, shape):
    a, b = _pair(sum(shape), *shape)
    before = snapshot([a, b])
    got = spanmeter(a, b, metric)
    assert got.dtype == np.float64 and got.shape == (shape[0], shape[1])
    np.testing.assert_array_equal(got, ref_span(a, b, metric))
    assert same(a, before[0]) and same(b, before[1])


@pytest.mark.parametrize("metric", METRICS)
@pytest.mark.parametrize("rows", [1, 7, 8, 9, 40, 70])
def test_spanmeter_self_form_equals_general_form(metric, rows):
    a, _ = _pair(rows, rows, 1, 5)
    a[0] = a[-1] * 2 + 1e-300  # nearly parallel rows
    self_form = spanmeter(a, a, metric)
    general = spanmeter(a, a.copy(), metric)
    np.testing.assert_array_equal(self_form, ref_span(a, a, metric))
    if metric in ("euclidean", "cityblock"):
        assert same(self_form, general)
        assert same(self_form, self_form.T.copy())
        assert np.all(np.diag(self_form) == 0)


def _strewn(seed, rows, col):
    """Normal values with NaN, infinities, signed zeros, huge and subnormal
    values strewn in."""
    rng = np.random.default_rng(seed)
    x = rng.normal(size=(rows, col))
    mask = rng.random((rows, col)) < 0.15
    x[mask] = rng.choice(A([nan, np.inf, -np.inf, 0.0, -0.0, 1e300, -1e300, 5e-324]), mask.sum())
    return x


# Rows of A taken two at a time and rows of B eight at a time: odd counts,
# counts short of a panel and several panels with a remainder.
ODD_SHAPES = [(3, 11, 4), (17, 9, 2), (1, 13, 7), (13, 1, 3), (25, 23, 1), (10, 10, 5), (41, 37, 6)]


@pytest.mark.parametrize("metric", METRICS)
@pytest.mark.parametrize("shape", ODD_SHAPES, ids=[f"{a}x{b}x{c}" for a, b, c in ODD_SHAPES])
def test_spanmeter_at_odd_sizes_with_non_finite_values(metric, shape):
    a, b = _strewn(shape[0], shape[0], shape[2]), _strewn(shape[1] + 100, shape[1], shape[2])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        general, self_form = spanmeter(a, b, metric), spanmeter(a, a, metric)
    np.testing.assert_array_equal(general, ref_span(a, b, metric))
    np.testing.assert_array_equal(self_form, ref_span(a, a, metric))
    if metric in ("euclidean", "cityblock"):
        assert same(self_form, spanmeter(a, a.copy(), metric))


def test_spanmeter_self_form_keeps_non_finite_diagonal():
    a = A([[1.0, np.inf], [2.0, 3.0], [nan, 0.0]])
    got = spanmeter(a, a)
    np.testing.assert_array_equal(got, ref_span(a, a, "euclidean"))
    assert np.isnan(got[0, 0]) and np.isnan(got[2, 2]) and got[1, 1] == 0


def test_spanmeter_cosine_is_one_minus_similarity():
    a, b = _pair(3, 6, 4, 3)
    np.testing.assert_array_equal(spanmeter(a, b, "cosine"), 1.0 - spanmeter(a, b, "cosine_similarity"))


@pytest.mark.parametrize(
    "metric, fill", [("euclidean", 0.0), ("cityblock", 0.0), ("cosine", 1.0), ("cosine_similarity", 0.0)]
)
def test_spanmeter_no_columns_and_no_rows(metric, fill):
    assert same(spanmeter(np.zeros((3, 0)), np.zeros((2, 0)), metric), np.full((3, 2), fill))
    assert spanmeter(np.zeros((0, 4)), np.ones((2, 4)), metric).shape == (0, 2)
    assert spanmeter(np.ones((2, 4)), np.zeros((0, 4)), metric).shape == (2, 0)


@pytest.mark.parametrize("metric", ["cosine", "cosine_similarity"])
def test_spanmeter_zero_row_gives_nan_quietly(metric):
    a = A([[0.0, 0.0], [1.0, 2.0]])
    b = A([[3.0, 1.0], [0.0, 0.0], [1.0, 1.0]])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        got = spanmeter(a, b, metric)
    assert np.all(np.isnan(got[0])) and np.all(np.isnan(got[:, 1]))
    assert not np.any(np.isnan(got[1:, [0, 2]]))


def _layouts(a):
    return {
        "Fortran order": np.asfortranarray(a),
        "strided": np.repeat(a, 2, axis=1)[:, ::2],
        "float32": a.astype(np.float32),
        "int64": np.round(a * 10).astype(np.int64),
        "big-endian": a.astype(">f8"),
        "reversed rows": a[::-1].copy()[::-1],
        "read-only": np.frombuffer(a.tobytes()).reshape(a.shape),
    }


@pytest.mark.parametrize("layout", list(_layouts(np.ones((2, 2)))))
@pytest.mark.parametrize("metric", METRICS)
def test_spanmeter_converts_any_layout_and_element_type(layout, metric):
    a, b = _pair(11, 6, 5, 3)
    la, lb = _layouts(a)[layout], _layouts(b)[layout]
    before = snapshot([la, lb])
    expected = ref_span(np.array(la, dtype=float), np.array(lb, dtype=float), metric)
    np.testing.assert_array_equal(spanmeter(la, lb, metric), expected)
    x = np.array(la, dtype=float)
    np.testing.assert_array_equal(spanmeter(la, la, metric), ref_span(x, x, metric))
    assert same(la, before[0]) and same(lb, before[1])


def test_spanmeter_self_form_follows_identity_of_the_arguments():
    a = np.asfortranarray(_pair(2, 9, 1, 4)[0])
    view = a[:, :]
    assert view is not a
    np.testing.assert_array_equal(spanmeter(a, view), spanmeter(a, a))


@pytest.mark.parametrize(
    "args, key",
    [
        ((np.ones((2, 2)), np.ones((2, 2)), "euclidean", 1), 1),
        ((np.ones((2, 2)), np.ones((2, 2)), "euclidean", np.bool_(False)), 1),
        ((np.ones((2, 2)), np.ones((2, 3)), "nope", 1), 1),
        ((np.ones((2, 2)), np.ones((2, 3)), "nope"), 2),
        ((np.ones((2, 2)), np.ones((2, 3)), None), 2),
        ((np.ones((2, 2)), np.ones((2, 2)), None), 3),
        ((np.ones((2, 2)), np.ones((2, 2)), "Euclidean"), 3),
        ((np.ones((2, 2)), np.ones((2, 2)), "manhattan"), 3),
        ((np.ones((2, 2, 2)), np.ones((2, 2)), "euclidean"), 4),
        ((np.ones((2, 2)), np.ones((3, 2, 1)), "cosine"), 4),
    ],
    ids=["Parallel 1", "Parallel np.bool_", "Parallel first", "columns", "columns before metric", "metric None",
         "metric capital", "metric unknown", "A 3-D", "B 3-D"],
)
def test_spanmeter_messages(args, key):
    with raises_error("spanmeter", SPAN_MSG[key]):
        spanmeter(*args)


class _Shaped:
    shape = (2, 2)


@pytest.mark.parametrize(
    "A_, B_, exc",
    [
        (np.ones(3), np.ones((2, 3)), IndexError),
        (None, np.ones((2, 3)), AttributeError),
        ([[1.0, 2.0]], np.ones((2, 2)), AttributeError),
        (_Shaped(), np.ones((2, 2)), TypeError),
        (np.ones((2, 2)), _Shaped(), TypeError),
        (np.array([["a", "b"]]), np.ones((2, 2)), ValueError),
    ],
    ids=["1-D", "None", "list", "shaped object", "shaped B", "strings"],
)
def test_spanmeter_interpreter_errors(A_, B_, exc):
    with pytest.raises(exc):
        spanmeter(A_, B_)


def test_spanmeter_parallel_changes_nothing():
    a, b = _pair(5, 10, 12, 4)
    for metric in METRICS:
        assert same(spanmeter(a, b, metric, True), spanmeter(a, b, metric, None))
        assert same(spanmeter(a, b, metric, False), spanmeter(a, b, metric=metric))
