"""Fitness assignment (ranking, scaling, expofit) and objective aggregation
(selfweigh, diceweigh, maxweigh, slantweigh), with the shared objective
preparation (sign adjustment, infeasible-row punishment)."""

import warnings

import numpy as np
import pytest

from conftest import NEG_NAN, raises_message, run_isolated, same, snapshot
from vemdar.core.diceweigh import diceweigh
from vemdar.core.expofit import expofit
from vemdar.core.maxweigh import maxweigh
from vemdar.core.ranking import ranking
from vemdar.core.scaling import scaling
from vemdar.core.selfweigh import selfweigh
from vemdar.core.slantweigh import slantweigh

A = np.array
col = lambda *v: np.array(v, dtype=float).reshape(-1, 1)
nan = float("nan")


# ---------------------------------------------------------------- references


def ref_punish(X, CV):
    """Infeasible-row punishment: column maxima first (taken in row order,
    a later row replacing only when strictly greater), then max + v."""
    X = np.array(X, dtype=float)
    if CV is None or X.size == 0:
        return X
    CV = np.asarray(CV, dtype=float)
    maxima = X[0].copy()
    for row in X[1:]:
        maxima = np.where(row > maxima, row, maxima)
    v = np.where(CV > 0, CV, 0).sum(axis=1)
    X[v > 0] = maxima + v[v > 0, None]
    return X


def ref_prepare(ObjV, CV=None, maxormins=None, int_signs=False):
    X = np.array(ObjV, dtype=float)
    if maxormins is not None:
        signs = np.asarray(maxormins).astype(np.int32) if int_signs else np.asarray(maxormins)
        X = signs * X
    return ref_punish(X, CV)


def ref_tie_floor(values, rfun):
    """Fitness of the worst sorted position among equal values: that position
    is the count of strictly worse (larger) values."""
    return np.array([rfun[np.sum(values > v)] for v in values])


def ref_numpy_ranking(prepared, rfun):
    """The tie floor as NumPy computes it: a stable sort of the negated
    values, their sorted positions, `unique` for the groups of equal values
    (NaNs one group, -0.0 equal to 0.0), and RFun at each group's first
    position."""
    neg = -np.ravel(prepared)
    order = np.argsort(neg, kind="mergesort")
    re_idx = np.argsort(order, kind="mergesort")
    _, uni_idx, loc = np.unique(neg[order], return_index=True, return_inverse=True)
    return np.reshape(rfun[uni_idx[loc[re_idx]]], (len(neg), 1))


def ref_linear_rfun(n, sp):
    return (2 - sp) + 2 * (sp - 1) * np.arange(n) / (n - 1)


def ref_nonlinear_rfun(n, sp):
    """The positive real root of the ranking polynomial, found by NumPy's
    polynomial solver among all its roots."""
    roots = np.roots(np.r_[sp - n, np.full(n - 1, float(sp))])
    real = roots[np.abs(roots.imag) < 1e-7].real
    base = real[real > 0].max()
    r = base ** np.arange(n)
    return r / r.sum() * n


def ref_scaling(v, smul=2.0):
    F = v.max() - v
    favg, fmax, fmin = F.mean(), F.max(), F.min()
    if fmin >= (smul * favg - fmax) / (smul - 1):
        a = favg * (smul - 1) / (fmax - favg)
        b = favg * (fmax - smul * favg) / (fmax - favg)
    else:
        a = favg / (favg - fmin)
        b = -fmin * a
    return F * a + b


def ref_chebyshev(X, W, z):
    return np.max(np.abs(X - z) * W, axis=1, keepdims=True)


def ref_pbi(X, W, z, theta):
    theta = float(np.float32(theta))
    D = X - z
    unit = W / np.linalg.norm(W, axis=1, keepdims=True)
    d1 = np.sum(D * unit, axis=1, keepdims=True)
    d2 = np.linalg.norm(D - d1 * unit, axis=1, keepdims=True)
    return d1 + theta * d2


def working_matrix(ObjV, CV=None, maxormins=None):
    """The operators' working matrix, read back column by column through the
    Chebyshev value against one-hot weights (positive data, ideal point 0)."""
    ObjV = np.asarray(ObjV, dtype=float)
    n, m = ObjV.shape
    cols = []
    for k in range(m):
        W = np.zeros((n, m))
        W[:, k] = 1
        cols.append(maxweigh(ObjV, W, np.zeros(m), CV, maxormins))
    return np.hstack(cols)


# ------------------------------------------------------ objective preparation


@pytest.mark.parametrize(
    "ObjV, CV, expected",
    [
        pytest.param(col(3, 10, 7), col(0, 2, -1), col(3, 12, 7), id="only-violating-row"),
        pytest.param(col(1, 2), A([[0.5, -3, 1.5], [0, 0, 0]]), col(4, 2), id="negative-entry-does-not-reduce"),
        pytest.param(col(10, 4, 2), col(1, 3, 0), col(11, 13, 2), id="max-holder-punished-too"),
        pytest.param(col(3, 1), np.zeros((2, 0)), col(3, 1), id="no-constraint-columns"),
        pytest.param(col(3, 1), col(0, -2), col(3, 1), id="no-violation"),
        pytest.param(col(5), col(2), col(7), id="single-individual"),
        pytest.param(col(5, 1), col(nan, 1), col(5, 6), id="nan-constraint-satisfied"),
        pytest.param(col(nan, 1, 2), col(0, 1, 0), col(nan, nan, 2), id="nan-first-row-is-maximum"),
        pytest.param(col(1, nan, 2), col(1, 0, 0), col(3, nan, 2), id="nan-later-row-passed-over"),
        pytest.param(A([[1.0, 4], [3, 2]]), col(0, 2), A([[1.0, 4], [5, 6]]), id="two-objectives"),
    ],
)
def test_punishment(ObjV, CV, expected):
    assert same(working_matrix(ObjV, CV), expected)


def test_punishment_equal_violations_give_identical_rows():
    X = working_matrix(A([[1.0, 9], [2, 3], [5, 1]]), col(2, 0, 2))
    assert same(X[0], X[2]) and same(X[0], A([7.0, 11]))


def test_int_sign_adjustment_negates_second_column():
    ObjV = A([[1.0, 4], [3, 2]])
    X = working_matrix(ObjV, None, A([1, -1]))  # read back as |value|
    assert same(X, np.abs(ObjV * [1, -1]))
    assert same(maxweigh(ObjV, A([[0.5, 0.5], [0.2, 0.8]]), None, None, A([1, -1])), col(0.0, 1.6))


# ------------------------------------------------------------------- ranking

R_MSG = {
    "objv": "error in ranking: ObjV must be a n*1 Numpy ndarray. (目标函数矩阵ObjV必须是n行1列的Numpy ndarray类型矩阵。)",
    "maxormins": "error in ranking: maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "mask": "error in ranking: Mask must be a vector and its length must be the same as the number of individuals. "
    "(Mask必须是一个Numpy ndarray一维数组，且其长度必须等于种群规模，详见ranking帮助文档。)",
    "sp0": "error in ranking: SP must be in [1,2] when PM = 0. (当PM为0时，SP必须在[1,2]范围内，详见ranking帮助文档。)",
    "sp1": "error in ranking: SP must be in [1,Nind] when PM = 1, Nind is the number of individuals. "
    "(当PM为1时，SP必须在[1,Nind]范围内，Nind为种群规模，详见ranking帮助文档。)",
    "rm": "error in ranking: PM must be in 0 or 1. (PM必须是0或1。)",
    "cvndim": "error in ranking: CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)",
    "cvrows": "error in ranking: CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
}

V5 = col(1, 2, 3, 4, 5)


@pytest.mark.parametrize(
    "args, kwargs, expected",
    [
        pytest.param([V5], {}, col(2, 1.5, 1, 0.5, 0), id="linear-defaults"),
        pytest.param([V5, None, A([-1])], {}, col(0, 0.5, 1, 1.5, 2), id="maximise"),
        pytest.param([col(3, 1, 3, 2)], {}, col(0, 2, 0, 4 / 3), id="ties-share-worst-position"),
        pytest.param([col(7, 7, 7)], {"SP": 1.5}, col(0.5, 0.5, 0.5), id="all-equal"),
        pytest.param([V5], {"SP": 1}, col(1, 1, 1, 1, 1), id="sp-1"),
        pytest.param([V5], {"Mask": A([1, 3, 5, 7, 9])}, A([[9], [7], [5], [3], [1]]), id="int-mask"),
        pytest.param([V5], {"RM": 7, "Mask": A([1.0, 3, 5, 7, 9])}, col(9, 7, 5, 3, 1), id="mask-ignores-rm"),
        pytest.param([col(1, 2, 3), col(0, 5, 0)], {}, col(2, 0, 1), id="cv-punishes"),
        pytest.param([np.zeros((0, 1))], {}, np.zeros((0, 1)), id="no-rows"),
        pytest.param([V5], {"RM": 0.0, "SP": 2.0}, col(2, 1.5, 1, 0.5, 0), id="rm-float-zero"),
        pytest.param([V5], {"RM": False}, col(2, 1.5, 1, 0.5, 0), id="rm-false"),
        pytest.param([col(3, 1, 2)], {"RM": 1, "SP": 1}, col(1, 1, 1), id="nonlinear-sp-1"),
        pytest.param([A([[2], [1], [3]], dtype=np.int64)], {}, col(1, 2, 0), id="integer-objv"),
    ],
)
def test_ranking_examples(args, kwargs, expected):
    assert same(ranking(*args, **kwargs), expected)


@pytest.mark.parametrize("n", [2, 5, 17, 100])
@pytest.mark.parametrize("sp", [1, 1.2, 1.7, 2])
def test_ranking_linear_matches_reference(n, sp):
    v = np.random.default_rng(n).permutation(n).astype(float).reshape(-1, 1)
    expected = ref_tie_floor(v[:, 0], ref_linear_rfun(n, sp)).reshape(-1, 1)
    np.testing.assert_allclose(ranking(v, SP=sp), expected, rtol=1e-12, atol=1e-12)


@pytest.mark.parametrize("n", [3, 4, 10, 30, 60])
@pytest.mark.parametrize("share", [0.0, 0.3, 1.0])
def test_ranking_nonlinear_matches_polynomial_root(n, share):
    sp = 1 + share * (n - 3)
    rng = np.random.default_rng(n)
    v = rng.integers(0, n // 2 + 1, n).astype(float).reshape(-1, 1)  # with ties
    expected = ref_tie_floor(v[:, 0], ref_nonlinear_rfun(n, sp)).reshape(-1, 1)
    np.testing.assert_allclose(ranking(v, RM=1, SP=sp), expected, rtol=1e-9, atol=1e-12)


@pytest.mark.parametrize("n", [3, 50, 89, 90, 91, 150, 169, 170, 171, 500, 1000, 3000])
@pytest.mark.parametrize("which", ["low", "two", "mid", "bound"])
def test_ranking_nonlinear_rises_and_sums_to_nind(n, which):
    # Larger populations used to take a root that was not the positive one
    # (fitness falling with rank), and large SP overflowed base**k.
    sp = {"low": min(1.0001, n - 2), "two": min(2.0, n - 2), "mid": max(1.0, (n - 2) / 2), "bound": n - 2}[which]
    v = np.random.default_rng(n).permutation(n).astype(float).reshape(-1, 1)
    fit = ranking(v, None, None, 1, sp)
    assert fit.dtype == np.float64 and fit.shape == (n, 1)
    assert np.all(np.isfinite(fit))
    by_rank = fit[np.argsort(v[:, 0])[::-1], 0]  # worst first
    assert np.all(np.diff(by_rank) >= 0)
    assert np.isclose(fit.sum(), n, rtol=1e-12)
    assert np.isclose(fit.max(), sp, rtol=1e-9)  # the best gets SP
    ratios = by_rank[-6:][1:] / by_rank[-6:][:-1]
    base = ratios[-1]
    assert np.allclose(ratios, base, rtol=1e-9)
    # the base is the positive root: 1/b + ... + 1/b^(n-1) = (n - SP) / SP
    assert np.isclose(np.sum((1 / base) ** np.arange(1, n)), (n - sp) / sp, rtol=1e-8)


@pytest.mark.parametrize("n", [2, 3, 10, 400, 3000])
@pytest.mark.parametrize("sp", [1, 1.5, 2])
def test_ranking_linear_rises_and_sums_to_nind(n, sp):
    v = np.random.default_rng(n).permutation(n).astype(float).reshape(-1, 1)
    fit = ranking(v, SP=sp)
    by_rank = fit[np.argsort(v[:, 0])[::-1], 0]
    assert np.all(np.diff(by_rank) >= -1e-12)
    assert np.isclose(fit.sum(), n, rtol=1e-12)


def test_ranking_linear_single_individual_gets_one_without_warning():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for sp in (1, 1.5, 2):
            assert same(ranking(col(4.0), SP=sp), col(1.0))


def test_ranking_nonlinear_nan_sp_gives_nan_fitness():
    fit = ranking(col(1, 2, 3, 4), RM=1, SP=nan)
    assert fit.shape == (4, 1) and np.all(np.isnan(fit))


@pytest.mark.parametrize(
    "args, kwargs, key",
    [
        pytest.param([V5[:, 0]], {}, "objv", id="objv-1d"),
        pytest.param([np.ones((5, 2))], {}, "objv", id="objv-two-columns"),
        pytest.param([[[1.0], [2.0]]], {}, "objv", id="objv-list"),
        pytest.param([V5, None, [1]], {"RM": 5}, "maxormins", id="maxormins-list-before-rm"),
        pytest.param([V5, None, A([1, 1])], {}, "maxormins", id="maxormins-two"),
        pytest.param([V5, None, A([[1]])], {}, "maxormins", id="maxormins-2d"),
        pytest.param([V5], {"Mask": A([1, 2, 3])}, "mask", id="mask-short"),
        pytest.param([V5], {"Mask": np.ones((5, 1))}, "mask", id="mask-2d"),
        pytest.param([V5, A([1])], {"SP": 2.5}, "sp0", id="sp-above-2-before-cv"),
        pytest.param([V5], {"SP": 0.99}, "sp0", id="sp-below-1"),
        pytest.param([col(1, 2)], {"RM": 1, "SP": 1}, "sp1", id="nonlinear-two-rows"),
        pytest.param([col(1)], {"RM": 1, "SP": 1}, "sp1", id="nonlinear-one-row"),
        pytest.param([col(1, 2, 3)], {"RM": 1, "SP": 1.5}, "sp1", id="nonlinear-three-rows"),
        pytest.param([V5], {"RM": 1, "SP": 3.01}, "sp1", id="nonlinear-above-nind-2"),
        pytest.param([V5], {"RM": 2}, "rm", id="rm-2"),
        pytest.param([V5], {"RM": None}, "rm", id="rm-none"),
        pytest.param([V5, V5[:, 0]], {}, "cvndim", id="cv-1d"),
        pytest.param([V5, np.zeros((4, 1))], {}, "cvrows", id="cv-rows"),
    ],
)
def test_ranking_messages(args, kwargs, key):
    with raises_message(R_MSG[key]):
        ranking(*args, **kwargs)


@pytest.mark.parametrize(
    "kwargs, exc",
    [
        ({"SP": None}, TypeError),
        ({"SP": "x"}, TypeError),
        ({"RM": A([0, 1])}, ValueError),
        ({"Mask": [1, 2, 3, 4, 5]}, AttributeError),
        ({"CV": [[0]] * 5}, AttributeError),
    ],
)
def test_ranking_interpreter_errors(kwargs, exc):
    with pytest.raises(exc):
        ranking(V5, **kwargs)


@pytest.mark.parametrize("rm, sp", [(0, 1), (0, 2), (1, 1), (1, 3)], ids=["linear-1", "linear-2", "nonlinear-1",
                                                                          "nonlinear-nind-2"])
def test_ranking_sp_bounds_are_accepted(rm, sp):
    rfun = ref_linear_rfun(5, sp) if rm == 0 else ref_nonlinear_rfun(5, sp)
    expected = ref_tie_floor(V5[:, 0], rfun).reshape(-1, 1)
    np.testing.assert_allclose(ranking(V5, RM=rm, SP=sp), expected, rtol=1e-12, atol=1e-12)


def spread(n, seed):
    """Values of both signs over the whole exponent range."""
    rng = np.random.default_rng(seed)
    return col(*(rng.standard_normal(n) * 10.0 ** rng.uniform(-300, 300, n)))


def with_specials(n, seed):
    rng = np.random.default_rng(seed)
    v = rng.integers(-3, 4, n).astype(float)
    v[rng.random(n) < 0.2] = nan
    v[rng.random(n) < 0.2] = -0.0
    v[rng.random(n) < 0.05] = np.inf
    v[rng.random(n) < 0.05] = -np.inf
    return v.reshape(-1, 1)


def clustered(n, seed, width):
    """Values 1000 + k * width (many equal, differing from each other only
    far below their leading bits), a few far outliers of both signs, NaN
    and both zeros: the bits in which the whole column differs the most say
    nothing about the cluster."""
    rng = np.random.default_rng(seed)
    v = 1000.0 + rng.integers(0, n // 4, n) * width
    v[rng.random(n) < 0.001] = 1e300
    v[rng.random(n) < 0.001] = -1e300
    v[:3] = [nan, -0.0, 0.0]
    return v.reshape(-1, 1)


RANKING_TABLE = {
    # name: (ObjV, CV, maxormins); columns of more than 32768 rows are first
    # split by the highest bits in which their values differ
    "ties": (col(3, 1, 3, 2, 1, 1), None, None),
    "NaNs": (col(nan, 1, nan, 2, nan), None, None),
    "negative zeros": (col(0.0, -0.0, 1, -0.0, 0.0, -1), None, None),
    "infinities": (col(np.inf, -np.inf, 0, np.inf, nan, -np.inf), None, None),
    "all equal": (col(*[2.5] * 7), None, None),
    "all NaN": (col(*[nan] * 5), None, None),
    "specials 40": (with_specials(40, 1), None, None),
    "specials 3000": (with_specials(3000, 2), None, None),
    "spread 2000": (spread(2000, 3), None, None),
    "distinct 5000": (np.random.default_rng(4).random((5000, 1)), None, None),
    "ties 5000": (np.floor(np.random.default_rng(5).random((5000, 1)) * 50), None, None),
    "maximise": (with_specials(700, 6), None, A([-1])),
    "int maxormins": (spread(600, 7), None, A([-1], dtype=np.int32)),
    "float32 maxormins": (spread(600, 7), None, A([-1.5], dtype=np.float32)),
    "CV punishes into ties": (col(1, 5, 2, 3, 4), col(0, 0, 1, 2, 0), None),
    "CV with NaN": (col(nan, 1, 2), A([[1.0, -1], [nan, 2], [0, 0]]), None),
    "CV 4000": (with_specials(4000, 8), np.random.default_rng(9).integers(-1, 2, (4000, 2)), A([-1])),
    "int64 ObjV": (np.random.default_rng(10).integers(-5, 5, (900, 1)), None, None),
    "float32 ObjV": (np.random.default_rng(11).random((900, 1)).astype(np.float32), None, None),
    "big-endian ObjV": (with_specials(800, 12).astype(">f8"), None, None),
    "strided ObjV": (np.random.default_rng(13).random((1200, 3))[:, 1:2], None, None),
    "matrix ObjV": (with_specials(30, 14).view(np.matrix), None, None),
    "complex maxormins": (with_specials(50, 15), None, A([-1 + 0j])),
    # columns of 256 to 32 768 rows are sorted a byte at a time, over the
    # bytes in which their values differ: one byte, three bytes
    "one byte apart 300": (1 + np.random.default_rng(25).integers(0, 256, (300, 1)) * 2.0**-20, None, None),
    "three bytes apart 2000": (1 + np.random.default_rng(26).integers(0, 2**24, (2000, 1)) * 2.0**-36, None, None),
    "distinct 70000": (np.random.default_rng(16).random((70000, 1)), None, None),
    "specials 70000": (with_specials(70000, 17), None, None),
    "spread 60000": (spread(60000, 18), None, None),
    "all equal 40000": (np.full((40000, 1), -2.5), None, None),
    "clustered in the last bits 50000": (clustered(50000, 19, 2.0**-40), None, None),
    "clustered 50000": (clustered(50000, 20, 2.0**-24), None, None),
    "CV 40000": (spread(40000, 21), np.random.default_rng(22).integers(-1, 2, (40000, 3)), A([-1])),
    # more than 131072 rows: results dealt to blocks of rows before they are written
    "specials 140000": (with_specials(140000, 23), None, None),
    "clustered 150000": (clustered(150000, 24, 2.0**-30), None, None),
}


@pytest.mark.filterwarnings("ignore:invalid value encountered in multiply")
@pytest.mark.parametrize("objv, cv, signs", RANKING_TABLE.values(), ids=RANKING_TABLE)
def test_ranking_tie_floor_matches_numpy_grouping(objv, cv, signs):
    before = snapshot([objv, cv, signs])
    n = objv.shape[0]
    if signs is not None and signs.dtype.kind == "c":
        prepared = signs * np.array(objv, dtype=float)  # stays complex, sorted as such
    else:
        prepared = ref_prepare(objv, cv, signs)
    mask = np.random.default_rng(n).permutation(n) + 0.5
    for kwargs, rfun in [({"SP": 1.7}, ref_linear_rfun(n, 1.7)), ({"Mask": mask}, mask),
                         ({"Mask": mask.astype(np.int16)}, mask.astype(np.int16))]:
        got = ranking(objv, cv, signs, **kwargs)
        assert same(got, ref_numpy_ranking(prepared, rfun)), kwargs
    assert same([objv, cv, signs], before)


def test_ranking_nan_objectives_sort_as_best_and_group():
    fit = ranking(col(1, nan, 2, nan))
    rfun = ref_linear_rfun(4, 2)
    assert same(fit, col(rfun[1], rfun[2], rfun[0], rfun[2]))


# name -> a column with NaN among numbers.
SIGNED_NAN = {
    "one": col(5, nan, -5),
    "among ties and zeros": col(3, nan, 1, 3, nan, -0.0, 0.0, 1, nan),
    "beside infinities": col(np.inf, nan, -np.inf, 2, nan, np.inf),
    "specials 3000": with_specials(3000, 31),
    "specials 70000": with_specials(70000, 32),
}


def with_signed_nan(column, form):
    """The column's NaNs all with the sign bit set, or ("mixed") the first
    one with it and then every other one."""
    out = np.array(column)
    where = np.flatnonzero(np.isnan(out))
    negated = where if form == "negative" else where[::2]
    out.reshape(-1)[negated] = NEG_NAN
    return out


@pytest.mark.parametrize("signs", [None, A([-1])], ids=["minimise", "maximise"])
@pytest.mark.parametrize("form", ["negative", "mixed"])
@pytest.mark.parametrize("case", SIGNED_NAN)
def test_ranking_keys_a_nan_with_its_sign_bit_set_as_any_nan(case, form, signs):
    positive = SIGNED_NAN[case]
    negative = with_signed_nan(positive, form)
    signed = np.zeros(int(np.isnan(positive).sum()), dtype=bool)
    signed[:: 1 if form == "negative" else 2] = True
    assert np.array_equal(np.signbit(negative[np.isnan(negative)]), signed)
    assert not np.signbit(positive[np.isnan(positive)]).any()
    n = positive.shape[0]
    got = ranking(negative, None, signs)
    assert same(got, ranking(positive, None, signs))
    assert same(got, ref_numpy_ranking(ref_prepare(negative, None, signs), ref_linear_rfun(n, 2)))


# ------------------------------------------------------------------- scaling

S_MSG = {
    "objv": "error in scaling: ObjV must be a n*1 Numpy ndarray. (种群的目标函数值矩阵必须是n行1列的Numpy ndarray类型矩阵。)",
    "maxormins": "error in scaling: maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "smultype": "error in scaling: Smul must be a sclar. (传入本函数的参数Smul必须为一个标量。)",
    "smulrange": "error in scaling: Smul must be or more than 2. (传入本函数的参数Smul必须不小于2。)",
    "cvndim": "error in scaling: CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)",
    "cvrows": "error in scaling: CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
}


@pytest.mark.parametrize(
    "args, expected",
    [
        pytest.param([col(0, 10, 10, 10)], col(5, 5 / 3, 5 / 3, 5 / 3), id="scaled"),
        pytest.param([col(0, 10, 10, 10), None, None, 3], col(7.5, 5 / 6, 5 / 6, 5 / 6), id="smul-3"),
        pytest.param([col(0, 0, 1)], col(1, 1, 0), id="distances-unscaled"),
        pytest.param([col(0, 1, 2)], col(2, 1, 0), id="boundary-case"),
        pytest.param([col(0, 10, 10, 10), None, A([-1])], col(0, 10, 10, 10), id="maximise"),
        pytest.param([col(1, 2, 3), col(0, 0.5, 0)], col(2, 1 / 3, 2 / 3), id="cv-punishes"),
        pytest.param([col(1, 2, 3), np.zeros((3, 0))], ref_scaling(col(1, 2, 3)), id="cv-no-columns"),
        pytest.param([col(4, 4, 4)], col(1, 1, 1), id="flat"),
        pytest.param([col(-3)], col(1), id="one-row"),
        pytest.param([col(1, 5), None, A([0])], col(1, 1), id="flat-by-zero-sign"),
        pytest.param([col(1, nan, 3)], col(nan, nan, nan), id="nan-everywhere"),
        pytest.param([A([[0], [1], [2]])], col(2, 1, 0), id="integer-objv"),
        pytest.param([col(0, 10, 10, 10), None, None, 2], col(5, 5 / 3, 5 / 3, 5 / 3), id="smul-int"),
        pytest.param([col(0, 10, 10, 10), None, None, None], col(5, 5 / 3, 5 / 3, 5 / 3), id="smul-none"),
        pytest.param([col(0, 10, 10, 10), None, None, np.float64(3.0)], col(7.5, 5 / 6, 5 / 6, 5 / 6),
                     id="smul-float64-scalar"),
    ],
)
def test_scaling_examples(args, expected):
    np.testing.assert_allclose(scaling(*args), expected, rtol=1e-12)
    assert scaling(*args).dtype == np.float64


@pytest.mark.parametrize("seed", range(5))
@pytest.mark.parametrize("smul", [2, 2.5, 6])
def test_scaling_matches_reference(seed, smul):
    v = np.random.default_rng(seed).normal(size=(40, 1)) ** (seed + 1)
    np.testing.assert_allclose(scaling(v, None, None, smul), ref_scaling(v, smul), rtol=1e-10, atol=1e-12)


def test_scaling_distances_keep_positive_zero():
    fit = scaling(col(0, 0, 1))
    assert fit[2, 0] == 0 and not np.signbit(fit[2, 0])


# ------------------------------------------------------------------- expofit

E_MSG = {
    "objv": "error in expofit: ObjV must be an n*1 array.  (目标函数矩阵ObjV必须是n行1列的Numpy ndarray类型矩阵。)",
    "maxormins": "error in expofit: maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "ktype": "error in expofit: k must be a sclar. (传入本函数的参数k必须为一个标量。)",
    "krange": "error in expofit: The k must be more than 0. (传入本函数的参数k必须大于0。)",
    "cvndim": "error in expofit: CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)",
    "cvrows": "error in expofit: CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
}


@pytest.mark.parametrize(
    "args, expected",
    [
        pytest.param([col(1, 2, 3)], col(1, 0.5, 0), id="k-1"),
        pytest.param([col(1, 2, 3), None, None, 2], col(1, 0.25, 0), id="k-2"),
        pytest.param([col(1, 2, 3), None, None, 0.5], col(1, np.sqrt(0.5), 0), id="k-half"),
        pytest.param([col(1, 2, 3), None, A([-1])], col(0, 0.5, 1), id="maximise"),
        pytest.param([col(1, 2, 3), col(0, 0.5, 0)], col(1, 0, 0.2), id="cv-punishes"),
        pytest.param([col(1, 2, 3), np.zeros((3, 0))], col(1, 0.5, 0), id="cv-no-columns"),
        pytest.param([col(2, 2, 2), None, None, 3], col(1, 1, 1), id="flat"),
        pytest.param([col(9)], col(1), id="one-row"),
        pytest.param([col(1, 5), None, A([0.0])], col(1, 1), id="flat-by-zero-sign"),
        pytest.param([col(1, nan, 3)], col(nan, nan, nan), id="nan-everywhere"),
        pytest.param([A([[1], [2], [3]]), None, None, True], col(1, 0.5, 0), id="integer-objv-k-true"),
        pytest.param([col(1, 2, 3), None, None, None], col(1, 0.5, 0), id="k-none"),
        pytest.param([col(1, 2, 3), None, None, 1e-9], col(1, 0.5**1e-9, 0), id="tiny-k"),
        pytest.param([col(1, 2, 3), None, None, np.float64(2.0)], col(1, 0.25, 0), id="k-float64-scalar"),
    ],
)
def test_expofit_examples(args, expected):
    fit = expofit(*args)
    assert fit.dtype == np.float64 and fit.shape == expected.shape
    np.testing.assert_allclose(fit, expected, rtol=1e-12)


@pytest.mark.parametrize("seed", range(4))
@pytest.mark.parametrize("k", [0.3, 1, 2.5])
def test_expofit_matches_reference(seed, k):
    rng = np.random.default_rng(seed)
    v, cv = rng.normal(size=(30, 1)), rng.normal(size=(30, 2))
    X = ref_punish(v, cv)
    expected = ((X.max() - X) / (X.max() - X.min())) ** k
    np.testing.assert_allclose(expofit(v, cv, None, k), expected, rtol=1e-12, atol=1e-15)


def numpy_expofit(ObjV, CV=None, maxormins=None, k=1.0):
    """expofit step by step with NumPy's own functions (np.max, np.min, the
    flat test by comparison with the first row)."""
    work = np.array(ObjV, dtype=float, order="C")
    if maxormins is not None:
        work = maxormins * work
    if CV is not None:
        work = ref_punish(work, CV)
    if np.all(work == work[0]):
        return np.ones((work.shape[0], 1))
    work = work - np.max(work)
    work = work / -np.min(work)
    return np.power(-work, float(k))


def recorded(call):
    """call()'s result and the (category, message) of every warning it gave."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, [(w.category, str(w.message)) for w in caught]


EXPOFIT_TABLE = {
    # name: (ObjV, CV, maxormins, k)
    "plain": (col(3, 1, 2), None, None, 1),
    "zeros of both signs": (col(-0.0, 1, 0.0, -0.0), None, None, 1),
    "flat by signed zeros": (col(0.0, -0.0, 0.0), None, None, 2),
    "flat infinities": (col(-np.inf, -np.inf), None, None, 1),
    "NaN first": (col(nan, 1, 2), None, None, 1),
    "infinity": (col(np.inf, 1, 2), None, None, 1),
    "overflowing span": (col(1e308, -1e308, 0), None, None, 1),
    "odd power of a negative zero": (col(-0.0, 2, 4), None, None, 3),
    "strided": (np.arange(12.0).reshape(4, 3)[:, 1:2], None, None, 0.5),
    "Fortran": (np.asfortranarray(col(5, -0.0, 7)), None, None, 1),
    "big-endian": (col(2, 9, -0.0).astype(">f8"), None, None, 1),
    "int64": (A([[3], [0], [9]]), None, None, 2),
    "matrix": (col(1, 2, 3).view(np.matrix), None, None, 1),
    "maximise": (col(1, -0.0, 3), None, A([-1]), 1),
    "CV": (col(1, 2, 3), col(0, 1, 0), None, 1),
}


@pytest.mark.parametrize("objv, cv, signs, k", EXPOFIT_TABLE.values(), ids=EXPOFIT_TABLE)
def test_expofit_is_numpy_bit_for_bit(objv, cv, signs, k):
    before = snapshot([objv, cv, signs])
    got, got_warnings = recorded(lambda: expofit(objv, cv, signs, k))
    expected, expected_warnings = recorded(lambda: numpy_expofit(objv, cv, signs, k))
    assert same(got, expected)
    assert got_warnings == expected_warnings
    assert same([objv, cv, signs], before)


@pytest.mark.parametrize("column, flat", [
    (col(0.0, -0.0), True), (col(nan), False), (col(nan, nan), False), (col(1, nan), False),
    (col(np.inf, np.inf), True), (col(2.5), True), (np.full((6, 3), 2.0)[:, 1:2], True), (col(1, 1, 1.0000001), False),
])
def test_scaling_flat_column_rule(column, flat):
    assert np.all(scaling(column) == 1) == flat


# scaling and expofit check in one order: ObjV, maxormins, the option
# (Smul, k: type, then range), CV; a column without rows passes every check
# and fails at the flat-column test.
COLUMN_MSG = {"scaling": S_MSG, "expofit": E_MSG}
OPTION = {"scaling": ("smultype", "smulrange"), "expofit": ("ktype", "krange")}
BAD_RANGE = {"scaling": [1.999, True, 0], "expofit": [0, -1, False]}


class BadRange(int):
    """Stands for the operator's i-th out-of-range option value."""


COLUMN_CASES = {
    "objv-two-columns": ([np.ones((3, 2))], "objv"),
    "objv-1d": ([np.ones(3)], "objv"),
    "objv-list": ([[[1.0]]], "objv"),
    "maxormins-list": ([col(1, 2), None, [1]], "maxormins"),
    "maxormins-two-before-option": ([col(1, 2), None, A([1, 1]), "x"], "maxormins"),
    "maxormins-2d": ([col(1, 2), None, A([[1]])], "maxormins"),
    "cv-1d": ([col(1, 2), A([0, 1])], "cvndim"),
    "cv-rows": ([col(1, 2), np.zeros((3, 1))], "cvrows"),
    "option-str-before-cv": ([col(1, 2), A([1]), None, "x"], "type"),
    "option-np-int64": ([col(1, 2), A([1]), None, np.int64(2)], "type"),
    "option-np-float32": ([col(1, 2), A([1]), None, np.float32(2)], "type"),
    "option-list": ([col(1, 2), A([1]), None, [2.0]], "type"),
    "option-range-before-cv-0": ([col(1, 2), A([1]), None, BadRange(0)], "range"),
    "option-range-before-cv-1": ([col(1, 2), A([1]), None, BadRange(1)], "range"),
    "option-range-before-cv-2": ([col(1, 2), A([1]), None, BadRange(2)], "range"),
    "no-rows": ([np.zeros((0, 1))], IndexError),
}


@pytest.mark.parametrize("name", COLUMN_MSG)
@pytest.mark.parametrize("args, key", COLUMN_CASES.values(), ids=COLUMN_CASES)
def test_column_fitness_messages(name, args, key):
    args = [BAD_RANGE[name][a] if isinstance(a, BadRange) else a for a in args]
    if isinstance(key, type):
        with pytest.raises(key):
            globals()[name](*args)
        return
    key = {"type": OPTION[name][0], "range": OPTION[name][1]}.get(key, key)
    with raises_message(COLUMN_MSG[name][key]):
        globals()[name](*args)


# --------------------------------------------------- selfweigh and diceweigh


def sum_msgs(name):
    return {
        "objv": f"error in {name}: ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型。)",
        "maxormins": f"error in {name}: maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
        "cv": f"error in {name}: CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
    }


def ref_selfweigh(X):
    zp, zm = X.max(axis=0), X.min(axis=0)
    weight = ((X - zm) / (zp - zm + 0.1)).sum(axis=0)
    return (weight * X).sum(axis=1, keepdims=True)


O3 = A([[1.0, 10], [2, 20], [4, 10]])


@pytest.mark.parametrize(
    "args, expected",
    [
        pytest.param([O3], col(11.191313, 22.382625, 15.062280), id="adaptive"),
        pytest.param([O3, None, A([1, -1])], col(-18.511658, -37.023315, -14.640690), id="maximise-second"),
        pytest.param([A([[3.0, 7]])], col(0.0), id="one-row"),
        pytest.param([O3, col(0, 0.5, -1)], ref_selfweigh(A([[1.0, 10], [4.5, 20.5], [4, 10]])), id="cv"),
        pytest.param([O3, np.zeros((3, 1))], ref_selfweigh(O3), id="cv-all-satisfied"),
        pytest.param([A([[1.0, 5], [2, 5]])], ref_selfweigh(A([[1.0, 0], [2, 0]])), id="flat-column-weighs-0"),
        pytest.param([O3, None, A([2, 1])], ref_selfweigh(O3 * [2, 1]), id="scaled-sign"),
        pytest.param([A([[1.0, nan], [2, 3]])], col(nan, nan), id="nan-spoils-all"),
        pytest.param([col(1, 2, 4)], ref_selfweigh(col(1, 2, 4)), id="one-objective"),
    ],
)
def test_selfweigh_examples(args, expected):
    result = selfweigh(*args)
    assert result.dtype == np.float64 and result.shape == expected.shape
    np.testing.assert_allclose(result, expected, rtol=1e-6)


@pytest.mark.parametrize("seed", range(4))
def test_selfweigh_matches_reference(seed):
    rng = np.random.default_rng(seed)
    ObjV, CV, mm = rng.normal(size=(25, 4)), rng.normal(size=(25, 3)), A([1, -1, 1, -1])
    np.testing.assert_allclose(selfweigh(ObjV, CV, mm), ref_selfweigh(ref_prepare(ObjV, CV, mm)), rtol=1e-12)


def numpy_selfweigh(work):
    """selfweigh's arithmetic with NumPy's functions, as the operator applies
    them to its working matrix."""
    zp, zm = np.max(work, axis=0), np.min(work, axis=0)
    weight = np.sum((work - zm) / (zp - zm + 0.1), axis=0)
    return np.sum(weight * work, axis=1, keepdims=True)


SUM_TABLE = {
    "random": np.random.default_rng(1).normal(size=(9, 4)),
    "long rows": np.random.default_rng(2).normal(size=(5, 37)),
    "signed zeros": A([[-0.0, 1], [-0.0, -0.0], [0.0, 2]]),
    "NaN": A([[1.0, nan], [2, 3]]),
    "float32": np.random.default_rng(3).normal(size=(6, 3)).astype(np.float32),
    "int": A([[1, 5], [2, 7], [9, 0]]),
    "Fortran": np.asfortranarray(np.random.default_rng(4).normal(size=(7, 3))),
    "subclass": np.random.default_rng(5).normal(size=(4, 3)).view(type("Sub", (np.ndarray,), {})),
}


@pytest.mark.parametrize("objv", SUM_TABLE.values(), ids=SUM_TABLE)
def test_sum_weighs_are_numpy_bit_for_bit(objv):
    assert same(selfweigh(objv), numpy_selfweigh(objv))
    np.random.seed(7)
    r = np.random.rand(objv.shape[1])
    expected = np.sum((r / np.sum(r)) * objv, axis=1, keepdims=True)
    np.random.seed(7)
    assert same(diceweigh(objv), expected)


def test_selfweigh_float32_without_cv_keeps_float32():
    assert selfweigh(O3.astype(np.float32)).dtype == np.float32


@pytest.mark.parametrize("seed", range(4))
@pytest.mark.parametrize("use_cv", [False, True])
def test_diceweigh_matches_reference(seed, use_cv):
    rng = np.random.default_rng(seed)
    ObjV, mm = rng.normal(size=(20, 3)), A([-1, 1, 1])
    CV = rng.normal(size=(20, 2)) if use_cv else None
    np.random.seed(seed)
    r = np.random.rand(3)
    expected = ((r / r.sum()) * ref_prepare(ObjV, CV, mm)).sum(axis=1, keepdims=True)
    np.random.seed(seed)
    np.testing.assert_allclose(diceweigh(ObjV, CV, mm), expected, rtol=1e-12)


def test_diceweigh_one_row_and_no_rows():
    np.random.seed(3)
    r = np.random.rand(2)
    np.random.seed(3)
    np.testing.assert_allclose(diceweigh(A([[2.0, 5]])), [[(r / r.sum()) @ [2, 5]]])
    assert same(diceweigh(np.zeros((0, 2)), np.zeros((0, 1))), np.zeros((0, 1)))


def test_diceweigh_nan_only_in_its_row():
    result = diceweigh(A([[1.0, nan], [2, 3]]))
    assert np.isnan(result[0, 0]) and np.isfinite(result[1, 0])


def test_diceweigh_refusal_leaves_generator():
    np.random.seed(9)
    state = np.random.get_state()
    with pytest.raises(RuntimeError):
        diceweigh(O3, np.zeros((2, 1)))
    assert all(same(a, b) for a, b in zip(state, np.random.get_state()))


SUM_CASES = {
    "objv-list": ([[[1.0, 2.0]]], "objv"),
    "objv-1d": ([np.ones(3)], "objv"),
    "objv-3d": ([np.ones((3, 2, 2))], "objv"),
    "objv-3d-empty": ([np.ones((3, 2, 0)), np.ones((3, 1))], "objv"),
    "maxormins-list": ([O3, None, [1, 1]], "maxormins"),
    "maxormins-length-before-cv": ([O3, np.ones(3), A([1, 1, 1])], "maxormins"),
    "maxormins-2d": ([O3, None, A([[1, 1]])], "maxormins"),
    "cv-1d": ([O3, np.ones(3)], "cv"),
    "cv-rows": ([O3, np.ones((2, 1))], "cv"),
    "cv-list": ([O3, [[0], [0], [0]]], AttributeError),
}


def sum_cases():
    for func in (selfweigh, diceweigh):
        for case, (args, key) in SUM_CASES.items():
            yield pytest.param(func, args, key, id=f"{func.__name__}-{case}")
    # no rows: selfweigh's column maxima fail in NumPy (diceweigh gives an
    # empty column, test_diceweigh_one_row_and_no_rows)
    yield pytest.param(selfweigh, [np.zeros((0, 2))], ValueError, id="selfweigh-no-rows")


@pytest.mark.parametrize("func, args, key", list(sum_cases()))
def test_sum_weigh_messages(func, args, key):
    if isinstance(key, type):
        with pytest.raises(key):
            func(*args)
        return
    with raises_message(sum_msgs(func.__name__)[key]):
        func(*args)


# ---------------------------------------------------- maxweigh and slantweigh


def vector_msgs(name):
    return {
        "parallel": f"error in {name}: Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
        "theta": f"error in {name}: Theta must be a scalar. (Theta必须是一个标量。)",
        "thetarange": f"error in {name}: Theta must be bigger than 0. (Theta必须是大于0。)",
        "objv": f"error in {name}: ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)",
        "weights": f"error in {name}: weights must be a Numpy ndarray. (weights必须是numpy的array类型矩阵。)",
        "disagree": f"error in {name}: weights and ObjV disagree. (weights和ObjV不匹配，详见help()帮助文档。)",
        "maxormins": f"error in {name}: maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
        "cv": f"error in {name}: CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
        "ideal": f"error in {name}: idealPoint must be a 1-D Numpy ndarray. "
        "(输入参数idealPoint必须是一个numpy ndarray类型的一维数组。)",
        "ideallen": f"error in {name}: The length of idealPoint must be equal to the column number of ObjV. "
        "(输入参数idealPoint的长度必须等于ObjV的列数。)",
    }


C2 = A([[1.0, 4], [3, 2]])
W2 = A([[0.5, 0.5], [0.2, 0.8]])
Z0 = A([0.0, 0.0])


@pytest.mark.parametrize(
    "args, expected",
    [
        pytest.param([C2, W2], col(1.0, 0.4), id="ideal-from-minima"),
        pytest.param([C2, W2, Z0], col(2.0, 1.6), id="ideal-given"),
        pytest.param([C2, W2, Z0, None, A([1, -1])], col(2.0, 1.6), id="maximise-ideal-given"),
        pytest.param([C2, W2, None, None, A([1, -1])], col(0.0, 1.6), id="maximise-ideal-from-minima"),
        pytest.param([A([[1.0, 4]]), A([[1.0, 0], [0, 1], [0.5, 0.5]]), Z0], col(1.0, 4.0, 2.0), id="one-row"),
        pytest.param([A([[1.0, 4]]), np.zeros((0, 2)), Z0], np.zeros((0, 1)), id="one-row-no-weights"),
        pytest.param([A([[1.0, 4]]), A([[1.0, 2], [3, 4]])], col(0.0, 0.0), id="one-row-own-ideal"),
        pytest.param([A([[2.0, 2]]), A([[1.0, 1]]), Z0], col(2.0), id="equal-terms"),
        pytest.param([A([[nan, 1.0], [1, 1]]), A([[1.0, 1], [1, 1]]), Z0], col(nan, 1.0), id="nan-first-term"),
        pytest.param([A([[5.0, nan], [1, 1]]), A([[1.0, 1], [1, 1]]), Z0], col(5.0, 1.0), id="nan-later-term"),
        pytest.param([C2, W2, None, col(0, 2)], col(0.0, 1.6), id="cv"),
        pytest.param([C2, W2, Z0, None, A([0.5, 1])], col(2.0, 1.6), id="maxormins-truncated"),
        pytest.param([A([[1, 4], [3, 2]]), W2], col(1.0, 0.4), id="integer-objv"),
        pytest.param([np.zeros((0, 2)), np.zeros((0, 2)), Z0], np.zeros((0, 1)), id="no-rows"),
        pytest.param([A([[1.0, 4], [3, 2]]), A([[-1.0, 1], [1, -1]]), Z0], col(4.0, 3.0), id="negative-weights"),
        pytest.param([np.zeros((3, 0)), np.zeros((3, 0))], col(nan, nan, nan), id="no-columns-nan"),
        pytest.param([np.zeros((1, 0)), np.zeros((2, 0))], col(nan, nan), id="one-row-no-columns-nan"),
    ],
)
def test_maxweigh_examples(args, expected):
    assert same(maxweigh(*args), expected)


def test_maxweigh_maxormins_zero_clears_objective():
    assert same(working_matrix(C2, None, A([0.5, 1])), A([[0.0, 4], [0, 2]]))


@pytest.mark.parametrize("seed", range(5))
def test_maxweigh_matches_reference(seed):
    rng = np.random.default_rng(seed)
    ObjV, W, CV, mm = rng.normal(size=(30, 4)), rng.random((30, 4)), rng.normal(size=(30, 2)), A([1, -1, -1, 1])
    X = ref_prepare(ObjV, CV, mm, int_signs=True)
    assert same(maxweigh(ObjV, W, None, CV, mm), ref_chebyshev(X, W, X.min(axis=0)))
    z = rng.normal(size=4)
    assert same(maxweigh(ObjV[:1], W, z, None, mm, True), ref_chebyshev(ObjV[:1] * mm, W, z))


P2 = A([[3.0, 4], [1, 0]])
PW = A([[1.0, 0], [3, 4]])


@pytest.mark.parametrize(
    "args, kwargs, expected",
    [
        pytest.param([P2, PW, Z0], {}, col(23.0, 4.6), id="pbi"),
        pytest.param([P2, PW, Z0], {"Theta": 0.1}, col(3.4000000059604645, 0.6800000011920929), id="theta-single"),
        pytest.param([A([[3.0, 4]]), A([[3.0, 4]]), Z0], {}, col(5.0), id="on-direction"),
        pytest.param([A([[-3.0, 4]]), A([[1.0, 0]]), Z0], {}, col(17.0), id="against-direction"),
        pytest.param([A([[3.0, 4]]), A([[1.0, 0], [3, 4], [0, 1]]), Z0], {}, col(23.0, 5.0, 18.999999999999996),
                     id="one-row"),
        pytest.param([A([[1.0, 2], [3, 2]]), A([[1.0, 0], [1, 0]])], {}, col(0.0, 2.0), id="at-ideal-is-zero"),
        pytest.param([A([[1.0, 2]]), A([[1.0, 0], [0, 1], [0, 0]])], {}, col(0.0, 0.0, nan),
                     id="one-row-own-ideal"),
        pytest.param([P2, A([[0.0, 0], [3, 4]]), Z0], {}, col(nan, 4.6), id="zero-weight-row"),
        pytest.param([A([[0.0, 0]]), A([[0.0, 0]]), Z0], {}, col(nan), id="zero-weight-at-ideal"),
        pytest.param([np.zeros((3, 0)), np.zeros((3, 0))], {}, col(nan, nan, nan), id="no-columns"),
        pytest.param([P2, PW, Z0], {"Theta": None}, col(23.0, 4.6), id="theta-none"),
        pytest.param([P2, PW, Z0], {"Theta": True}, col(7.0, 1.4), id="theta-true"),
        pytest.param([A([[1.0, 1]]), A([[-1.0, 0]]), A([1.0, 1])], {"Theta": 1e300}, col(0.0),
                     id="at-ideal-infinite-theta"),
    ],
)
def test_slantweigh_examples(args, kwargs, expected):
    assert same(slantweigh(*args, **kwargs), expected)


@pytest.mark.parametrize("seed", range(5))
@pytest.mark.parametrize("theta", [0.1, 5, 17.3])
def test_slantweigh_matches_reference(seed, theta):
    rng = np.random.default_rng(seed)
    ObjV, W, CV, mm = rng.normal(size=(30, 3)), rng.random((30, 3)) + 0.1, rng.normal(size=(30, 2)), A([1, -1, 1])
    X = ref_prepare(ObjV, CV, mm, int_signs=True)
    z = X.min(axis=0) - 0.5
    np.testing.assert_allclose(slantweigh(ObjV, W, z, CV, mm, theta), ref_pbi(X, W, z, theta), rtol=1e-9)


F32_MAX = float(np.finfo(np.float32).max)


@pytest.mark.parametrize("theta", [0.1, 1 / 3, 5, 1e-45, F32_MAX, F32_MAX * (1 + 2**-25), F32_MAX * (1 + 2**-24), 1e300])
def test_slantweigh_theta_acts_as_float32(theta):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        single = float(np.float32(theta))
    assert same(slantweigh(A([[3.0, 4]]), A([[1.0, 0]]), Z0, None, None, theta), col(4 * single + 3))


def test_slantweigh_weight_scale_does_not_matter():
    rng = np.random.default_rng(1)
    ObjV, W = rng.normal(size=(10, 3)), rng.random((10, 3))
    np.testing.assert_allclose(slantweigh(ObjV, W), slantweigh(ObjV, W * 7.5), rtol=1e-12)


def test_slantweigh_best_individual_is_preferred():
    # the individual on the ideal point is the best of the whole population
    ObjV = A([[0.0, 0], [1, 0.1], [0.1, 1], [2, 2]])
    result = slantweigh(ObjV, np.ones((4, 2)))
    assert np.argmin(result) == 0 and result[0, 0] == 0


@pytest.mark.parametrize("func", [maxweigh, slantweigh], ids=["maxweigh", "slantweigh"])
def test_vector_weigh_parallel_changes_nothing(func):
    rng = np.random.default_rng(4)
    ObjV, W = rng.normal(size=(12, 3)), rng.random((12, 3))
    assert same(func(ObjV, W, None, None, None, Parallel=True), func(ObjV, W, None, None, None, Parallel=False))
    assert same(func(ObjV, W, Parallel=None), func(ObjV, W))


VECTOR_CASES = {
    "parallel-1": ([C2, W2], {"Parallel": 1}, "parallel"),
    "parallel-numpy-bool-before-objv": ([[[1.0, 2]], W2], {"Parallel": np.bool_(True)}, "parallel"),
    "objv-1d": ([np.ones(2), W2], {}, "objv"),
    "objv-list": ([[[1.0, 2], [3, 4]], W2], {}, "objv"),
    "objv-3d": ([np.ones((2, 2, 1)), W2], {}, "objv"),
    "weights-list": ([C2, [[1.0, 2], [3, 4]]], {}, "weights"),
    "weights-1d": ([C2, np.ones(2)], {}, "weights"),
    "weights-columns": ([C2, np.ones((2, 3))], {}, "disagree"),
    "weights-rows": ([C2, np.ones((3, 2))], {}, "disagree"),
    "one-row-weights-columns": ([A([[1.0, 2]]), np.ones((3, 3))], {}, "disagree"),
    "maxormins-list-before-cv": ([C2, W2, np.ones((2, 2)), np.ones(2), [1, 1]], {}, "maxormins"),
    "maxormins-length": ([C2, W2, None, None, A([1, 1, 1])], {}, "maxormins"),
    "cv-1d-before-ideal": ([C2, W2, np.ones((2, 2)), np.ones(2)], {}, "cv"),
    "cv-rows-before-ideal": ([C2, W2, np.ones((2, 2)), np.ones((3, 1))], {}, "cv"),
    "cv-list": ([C2, W2, None, [[0], [0]]], {}, AttributeError),
    "ideal-list": ([C2, W2, [0, 0]], {}, "ideal"),
    "ideal-2d": ([C2, W2, np.zeros((1, 2))], {}, "ideal"),
    "ideal-length": ([C2, W2, np.zeros(3)], {}, "ideallen"),
    "no-rows-no-minima": ([np.zeros((0, 2)), np.zeros((0, 2))], {}, ValueError),
}


@pytest.mark.parametrize("func", [maxweigh, slantweigh], ids=["maxweigh", "slantweigh"])
@pytest.mark.parametrize("args, kwargs, key", VECTOR_CASES.values(), ids=VECTOR_CASES)
def test_vector_weigh_messages(func, args, kwargs, key):
    if isinstance(key, type):
        with pytest.raises(key):
            func(*args, **kwargs)
        return
    with raises_message(vector_msgs(func.__name__)[key]):
        func(*args, **kwargs)


THETA_CASES = {
    "str": ("x", C2, None, "theta"),
    "list": ([1.0], C2, None, "theta"),
    "np-int64": (np.int64(3), C2, None, "theta"),
    "np-float32": (np.float32(3), C2, None, "theta"),
    "zero": (0, C2, None, "thetarange"),
    "negative": (-1, C2, None, "thetarange"),
    "false": (False, C2, None, "thetarange"),
    "before-objv": ("x", [[1.0]], None, "theta"),
    "after-parallel": ("x", C2, 1, "parallel"),
}


@pytest.mark.parametrize("theta, objv, parallel, key", THETA_CASES.values(), ids=THETA_CASES)
def test_slantweigh_theta_messages(theta, objv, parallel, key):
    with raises_message(vector_msgs("slantweigh")[key]):
        slantweigh(objv, W2, None, None, None, theta, parallel)


# --------------------------------------------------- unusual element types


def test_float32_and_fortran_inputs_convert():
    ObjV = np.asfortranarray(A([[1.0, 4], [3, 2]], dtype=np.float32))
    assert same(maxweigh(ObjV, W2), col(1.0, 0.4))
    v = col(3, 1, 2, 5, 4, 6)
    strided = np.hstack([v, v])[:, :1]
    assert not strided.flags.c_contiguous
    for func in (ranking, scaling, expofit):
        assert same(func(strided), func(v))
    assert same(scaling(v.astype(">f8")), scaling(v))


@pytest.mark.parametrize("dtype", ["object", "np.complex128", "np.longdouble"])
@pytest.mark.parametrize("name", ["ranking", "expofit", "selfweigh", "diceweigh", "scaling", "maxweigh", "slantweigh"])
def test_unusual_maxormins_with_cv_is_converted_safely(dtype, name):
    # These once wrote doubles into a matrix of another element type.  Now
    # the product is converted to float64 (a complex one loses its zero
    # imaginary part), and the result equals that of int maxormins.
    proc = run_isolated(
        f"""
        import warnings
        import numpy as np
        from vemdar.core.{name} import {name} as f
        warnings.simplefilter("ignore")
        one = {name!r} in ("ranking", "expofit", "scaling")
        n = 400
        ObjV = np.arange(n * (1 if one else 2), dtype=float).reshape(n, -1)
        CV = np.zeros((n, 2)); CV[::3, 0] = 5.0
        m = np.ones(ObjV.shape[1], dtype={dtype})
        m[-1] = -1
        args = [ObjV, CV, m] if {name!r} not in ("maxweigh", "slantweigh") else [ObjV, np.ones_like(ObjV), None, CV, m]
        np.random.seed(3)
        expected = f(*args[:-1] + [np.array([1] * (ObjV.shape[1] - 1) + [-1])])
        np.random.seed(3)
        got = f(*args)
        print(got.dtype, np.array_equal(got, expected))
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "float64 True"


@pytest.mark.parametrize("shape", [(3, 2, 2), (3, 2, 0), (2,)])
@pytest.mark.parametrize("name", ["selfweigh", "diceweigh"])
def test_sum_weigh_other_rank_refused_in_isolation(name, shape):
    proc = run_isolated(
        f"""
        import numpy as np
        from vemdar.core.{name} import {name} as f
        try:
            f(np.ones({shape}), np.ones(({shape[0]}, 1)), None)
        except RuntimeError as e:
            print(e)
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == sum_msgs(name)["objv"]


# ------------------------------------------------------ callers' arrays kept


def _readonly(a):
    a = np.array(a)
    a.setflags(write=False)
    return a


CALLS = {
    "ranking": lambda: [col(3, 1, 2), A([[0.0, 1], [2, 0], [0, 0]]), A([-1]), 1, 1.0, None],
    "ranking-mask": lambda: [col(3, 1, 2), col(0, 1, 0), None, 0, 2, A([0.0, 1, 2])],
    "scaling": lambda: [col(3, 1, 2), col(0, 1, 0), A([-1]), 2.5],
    "scaling-plain": lambda: [col(3, 1, 2), None, None, None],
    "expofit": lambda: [col(3, 1, 2), col(0, 1, 0), A([-1]), 2],
    "selfweigh": lambda: [O3, col(0, 1, 0), A([1, -1])],
    "selfweigh-cv": lambda: [O3, col(0, 1, 0), None],
    "diceweigh": lambda: [O3, col(0, 1, 0), A([1, -1])],
    "maxweigh": lambda: [C2, W2, Z0, col(0, 1), A([1, -1]), True],
    "maxweigh-cv": lambda: [C2, W2, None, col(0, 1), None, False],
    "slantweigh": lambda: [C2, W2, Z0, col(0, 1), A([1, -1]), 0.5, False],
    "slantweigh-cv": lambda: [C2, W2, None, col(0, 1), None, 0.5, False],
}


@pytest.mark.parametrize("readonly", [False, True], ids=["writable", "read-only"])
@pytest.mark.parametrize("key", CALLS)
def test_callers_arrays_unchanged(key, readonly):
    args = CALLS[key]()
    if readonly:
        args = [_readonly(a) if isinstance(a, np.ndarray) else a for a in args]
    before = snapshot(args)
    func = globals()[key.split("-")[0]]
    result = func(*args)
    assert isinstance(result, np.ndarray) and result.ndim == 2 and result.shape[1] == 1
    assert all(id(result) != id(a) for a in args)
    assert all(same(a, b) for a, b in zip(args, before))
