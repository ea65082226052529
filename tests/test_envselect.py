"""Environmental selection by reference points: the niche selection
(nichepick), the reference-vector guided selection (guidepick) and their
public cosine functions."""

import inspect
import itertools
import math
import warnings

import numpy as np
import pytest

from conftest import CRand, raises_error, same, snapshot
from test_robustness import BAD_VALUES
from vemdar.core import guidepick as guide_mod
from vemdar.core import nichepick as niche_mod
from vemdar.core.guidepick import cos_simularity_self_and_modify_the_eye_elements as cos_self
from vemdar.core.guidepick import cos_spanmeter, guidepick
from vemdar.core.nichepick import cos_simularity, nichepick

A = np.array
nan = float("nan")

PARALLEL_MSG = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"
MAXORMINS_MSG = "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)"
CRITICAL_MSG = (
    "The number of individuals which are in and below the critical level is less than the required number. "
    "(处于临界层及其前面各层的个体总数不能小于所需要选择的个体数目。)"
)
WARNING_TEXT = (
    "Warning in guidepick: Some reference points are so close to the original point."
    "(部分参考点过于接近坐标原点，此时将受到浮点精度限制的影响。)"
)


def simplex(m, h):
    """Uniformly spread points on the unit simplex: every vector of m
    non-negative multiples of 1/h summing to 1."""
    pts = []
    for cut in itertools.combinations(range(h + m - 1), m - 1):
        pts.append(np.diff(np.r_[-1, cut, h + m - 1]) - 1)
    return np.array(pts, dtype=float) / h


# ---------------------------------------------------------------- references


def first_min(values):
    """The first position of the least value: a later value takes over only
    when strictly smaller, so a NaN is never taken and a NaN first stays."""
    best = 0
    for i in range(1, len(values)):
        if values[best] > values[i]:
            best = i
    return best


def ref_norms(a):
    """Row norms with the squares added in column order."""
    if a.shape[1] == 0:
        return np.zeros(a.shape[0])
    return np.sqrt(np.cumsum(a * a, axis=1)[:, -1])


def ref_unit(a):
    a = np.ascontiguousarray(a, dtype=float)
    return a / ref_norms(a)[:, None]


def ref_cos(a, b):
    return ref_unit(a) @ ref_unit(b).T


def ref_cos_self(a):
    u = ref_unit(a)
    c = u @ u.T
    c[np.diag_indices(len(c))] = 0.0
    return c


def ref_choose(k, l, q, nref, assoc, dist):
    """The niche-preserving choice exactly as stated: rescan the reference
    points before every choice, exclude a target without candidates."""
    flags = np.zeros(q, dtype=int)
    count = np.bincount(assoc[:l], minlength=nref)
    excluded = np.zeros(nref, dtype=bool)
    chosen = 0
    while chosen < k:
        active = [r for r in range(nref) if not excluded[r]]
        target = min(active, key=lambda r: (count[r], r))
        cands = [c for c in range(q) if assoc[l + c] == target and flags[c] == 0]
        if not cands:
            excluded[target] = True
            continue
        best = cands[0]
        if count[target] == 0:
            for c in cands[1:]:
                if dist[l + c] < dist[l + best]:
                    best = c
        flags[best] = 1
        count[target] += 1
        chosen += 1
    return flags


def ref_niche_parts(objv, levels, cri, need, ref, clamp=True):
    """The selection's working data: mask, critical positions, normalised
    selected set, association and distances."""
    objv = np.asarray(objv, dtype=float)
    n, m = objv.shape
    mask = levels < cri
    crit = np.where(levels == cri)[0]
    sel = np.vstack([objv[mask], objv[crit]])
    l = int(mask.sum())
    x = sel - sel.min(axis=0)
    weights = np.where(np.eye(m, dtype=bool), 1.0, 1e-6)
    asf = np.max(x[:, None, :] / weights[None, :, :], axis=2)
    extreme = x[np.argmin(asf, axis=0)]
    if np.linalg.det(extreme) == 0:
        top = x.max(axis=0)
        a = 1.0 / np.where(top <= 1e-6, top + 1e-6, top)
    else:
        a = np.linalg.solve(extreme, np.ones((m, 1))).reshape(m)
    x = x * a
    s = 1 - ref_cos(x, ref) ** 2
    assoc = np.array([first_min(row) for row in s], dtype=int)
    sp = s[np.arange(len(s)), assoc]
    if clamp:
        sp = np.where(sp < 0, 0.0, sp)
    sumsq = np.cumsum(x * x, axis=1)[:, -1] if m else np.zeros(len(x))
    with np.errstate(invalid="ignore"):
        dist = np.sqrt(sumsq * sp)
    return mask, crit, l, x, assoc, dist


def ref_nichepick(objv, levels, cri, need, ref, clamp=True):
    objv = np.asarray(objv, dtype=float)
    if objv.shape[0] <= need:
        return np.arange(objv.shape[0], dtype=np.int32)
    mask, crit, l, _, assoc, dist = ref_niche_parts(objv, levels, cri, need, ref, clamp)
    flags = ref_choose(need - l, l, len(crit), len(ref), assoc, dist)
    out = mask.copy()
    out[crit[flags == 1]] = True
    return out


def ref_gamma(ref):
    c = ref_cos_self(ref)
    c[c >= 1] = 0.0
    return np.array([math.acos(min(max(v, -1.0), 1.0)) for v in c.max(axis=1)])


def ref_acos(values, clamp=True):
    if clamp:
        values = np.clip(values, -1.0, 1.0)
    return np.array([math.acos(v) if -1 <= v <= 1 else nan for v in values])


def ref_guidepick(objv, ref, p_theta, CV=None, gamma=None, clamp=True):
    objv = np.asarray(objv, dtype=float)
    ref = np.asarray(ref, dtype=float)
    if gamma is None:
        gamma = ref_gamma(ref)
    sums = np.zeros(len(objv)) if CV is None else np.where(CV < 0, 0, CV).sum(axis=1)
    t = objv - objv.min(axis=0)
    dist = 1.0 - ref_cos(t, ref)
    norms = ref_norms(t)
    partition = np.array([first_min(row) for row in dist], dtype=int)
    factor = float(np.float32(p_theta)) / gamma
    flag = np.zeros(len(objv), dtype=bool)
    for r in np.unique(partition):
        members = np.where(partition == r)[0]
        feasible = members[sums[members] <= 1e-12]
        if len(feasible):
            apd = (ref_acos(1.0 - dist[feasible, r], clamp) * factor[r] + 1.0) * norms[feasible]
            flag[feasible[first_min(apd)]] = True
        else:
            flag[members[first_min(sums[members])]] = True
    return flag, gamma


# ---------------------------------------------------------- cosine functions

_rng = np.random.default_rng(7)
_float = _rng.normal(size=(6, 4))

COS_INPUTS = {
    "random": (_float, _rng.normal(size=(5, 4))),
    "wide rows": (_rng.normal(size=(4, 13)), _rng.normal(size=(3, 13))),
    "int64": (A([[1, 2], [3, -4], [0, 5]]), A([[2, 1], [-1, -1]])),
    "bool": (A([[True, False], [True, True]]), A([[False, True], [True, True]])),
    "float32": (_float.astype(np.float32), _float[:2].astype(np.float32)),
    "big-endian": (_float.astype(">f8"), _float[3:].astype(">f8")),
    "Fortran": (np.asfortranarray(_float), np.asfortranarray(_float[::-1])),
    "strided": (np.arange(24.0).reshape(4, 6)[:, ::2], np.arange(18.0).reshape(3, 6)[::2, 1::2]),
    "zero rows": (A([[1.0, 2.0], [0.0, 0.0], [3.0, 1.0]]), A([[0.0, 0.0], [1.0, 1.0]])),
    "overflow and underflow": (A([[1e200, 1e200], [1e-200, 0.0], [np.inf, 1.0]]), A([[1.0, 2.0]])),
    "no columns": (np.zeros((3, 0)), np.zeros((2, 0))),
    "no rows in A": (np.zeros((0, 3)), np.ones((2, 3))),
    "no rows in B": (np.ones((2, 3)), np.zeros((0, 3))),
    "one row": (A([[3.0, -4.0]]), A([[3.0, -4.0]])),
}


def _cos_cases():
    for name, (a, b) in COS_INPUTS.items():
        yield pytest.param(cos_simularity, (a, b), lambda a, b: ref_cos(a, b), id=f"cos_simularity-{name}")
        yield pytest.param(
            cos_spanmeter,
            (a, b),
            lambda a, b: (1.0 - ref_cos(a, b), ref_norms(np.ascontiguousarray(a, dtype=float))),
            id=f"cos_spanmeter-{name}",
        )
        yield pytest.param(cos_self, (a,), ref_cos_self, id=f"cos_self-{name}")


@pytest.mark.parametrize("func, arrays, ref", list(_cos_cases()))
def test_cosine_functions_match_the_reference(func, arrays, ref):
    before = snapshot(arrays)
    with np.errstate(all="ignore"):
        got = func(*arrays, False)
        expected = ref(*arrays)
    assert same(got, expected)
    assert all(same(x, y) for x, y in zip(arrays, before))


def test_cosines_of_multiples_opposites_and_orthogonal_rows():
    a = A([[1.0, 2.0], [-2.0, -4.0], [2.0, -1.0]])
    b = A([[3.0, 6.0]])
    assert np.allclose(cos_simularity(a, b, True)[:, 0], [1.0, -1.0, 0.0], atol=1e-15)
    d, norms = cos_spanmeter(a, b, True)
    assert np.allclose(d[:, 0], [0.0, 2.0, 1.0], atol=1e-15)
    assert np.allclose(norms, [math.sqrt(5), math.sqrt(20), math.sqrt(5)])


def test_zero_rows_give_nan_rows_and_the_self_diagonal_stays_zero():
    a = A([[1.0, 2.0], [0.0, 0.0], [2.0, 1.0]])
    c = cos_simularity(a, a, 0)
    assert np.isnan(c[1]).all() and np.isnan(c[:, 1]).all()
    d, norms = cos_spanmeter(a, a, 0)
    assert np.isnan(d[1]).all() and norms[1] == 0.0
    s = cos_self(a, 0)
    assert np.isnan(np.delete(s[1], 1)).all() and np.isnan(np.delete(s[:, 1], 1)).all()
    diag = np.diag(s)
    assert (diag == 0).all() and not np.signbit(diag).any()
    assert same(cos_self(A([[5.0, 1.0]]), 1), A([[0.0]]))


def test_no_columns_give_cosine_zero_and_distance_one():
    assert same(cos_simularity(np.zeros((2, 0)), np.zeros((3, 0)), 1), np.zeros((2, 3)))
    d, norms = cos_spanmeter(np.zeros((2, 0)), np.zeros((3, 0)), 1)
    assert same(d, np.ones((2, 3))) and same(norms, np.zeros(2))
    assert same(cos_self(np.zeros((2, 0)), 1), np.zeros((2, 2)))


@pytest.mark.parametrize("parallel", [True, False, 1, 0, 1.0, np.bool_(True), 2], ids=repr)
def test_parallel_of_the_cosine_functions_changes_nothing(parallel):
    a, b = COS_INPUTS["random"]
    assert same(cos_simularity(a, b, parallel), cos_simularity(a, b, False))
    assert same(cos_spanmeter(a, b, parallel), cos_spanmeter(a, b, False))
    assert same(cos_self(a, parallel), cos_self(a, False))


class _ArrayLike:
    """Has the attributes the functions read, but is no ndarray."""

    dtype = np.dtype(float)
    flags = {"C_CONTIGUOUS": True}
    shape = (2, 2)


COS_ERRORS = {
    "Parallel None": ((_float, _float, None), TypeError),
    "Parallel str": ((_float, _float, "1"), TypeError),
    "Parallel list": ((_float, _float, [1]), TypeError),
    "Parallel huge": ((_float, _float, 2**40), OverflowError),
    "A list": (([[1.0, 2.0]], _float, 1), AttributeError),
    "B None": ((_float, None, 1), AttributeError),
    "A 1-D": ((np.ones(3), _float, 1), IndexError),
    "A 0-d": ((np.array(1.0), _float, 1), IndexError),
    "A 3-D": ((np.ones((2, 2, 2)), np.ones((2, 2)), 1), ValueError),
    "B 3-D": ((np.ones((2, 2)), np.ones((2, 2, 2)), 1), ValueError),
    "columns differ": ((np.ones((2, 3)), np.ones((2, 4)), 1), ValueError),
    "A no ndarray": ((_ArrayLike(), np.ones((2, 2)), 1), TypeError),
    "A strings": ((np.array([["a", "b"]]), np.ones((1, 2)), 1), ValueError),
}


@pytest.mark.parametrize("args, error", COS_ERRORS.values(), ids=COS_ERRORS.keys())
def test_cosine_function_errors(args, error):
    before = snapshot(args)
    with pytest.raises(error):
        cos_simularity(*args)
    with pytest.raises(error):
        cos_spanmeter(*args)
    assert all(same(x, y) for x, y in zip(args, before) if isinstance(x, np.ndarray))


@pytest.mark.parametrize(
    "args, error",
    [((None, 1), AttributeError), ((np.ones(3), 1), IndexError), ((np.ones((2, 2, 2)), 1), ValueError),
     ((_float, None), TypeError), ((_ArrayLike(), 1), TypeError)],
    ids=["A None", "A 1-D", "A 3-D", "Parallel None", "A no ndarray"],
)
def test_self_cosine_errors(args, error):
    with pytest.raises(error):
        cos_self(*args)


def _cos_bad_cases():
    calls = {
        "cos_simularity": (cos_simularity, lambda: [np.ones((3, 3)), np.eye(3), True]),
        "cos_spanmeter": (cos_spanmeter, lambda: [np.ones((3, 3)), np.eye(3), False]),
        "cos_self": (cos_self, lambda: [np.eye(3), 1]),
    }
    for name, (func, make) in calls.items():
        for position in range(len(make())):
            for bad in BAD_VALUES:
                yield pytest.param(func, make, position, bad, id=f"{name}-arg{position}-{bad}")


@pytest.mark.parametrize("func, make, position, bad", list(_cos_bad_cases()))
def test_cosine_functions_take_bad_values_without_crashing(func, make, position, bad):
    args = make()
    args[position] = BAD_VALUES[bad]()
    before = snapshot(args)
    try:
        with np.errstate(all="ignore"), warnings.catch_warnings():
            warnings.simplefilter("ignore")
            func(*args)
    except SystemError:
        raise
    except Exception:
        pass
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize(
    "module, name, signature, doc",
    [
        (niche_mod, "cos_simularity", "(A, B, Parallel)", "\n    本函数计算两个矩阵的余弦相似度。\n    "),
        (guide_mod, "cos_spanmeter", "(A, B, Parallel)", "\n    顺便返回a的norm，避免后面重复计算\n    "),
        (guide_mod, "cos_simularity_self_and_modify_the_eye_elements", "(A, Parallel)", None),
    ],
)
def test_cosine_function_signatures_and_help(module, name, signature, doc):
    func = getattr(module, name)
    assert str(inspect.signature(func)) == signature
    assert func.__doc__ == doc


def test_module_namespaces():
    assert niche_mod.np is np and guide_mod.np is np
    assert guide_mod.warnings is warnings
    assert {"cos_simularity", "nichepick"} <= set(dir(niche_mod))
    assert {"cos_spanmeter", "cos_simularity_self_and_modify_the_eye_elements", "guidepick"} <= set(dir(guide_mod))


# ------------------------------------------------------------ niche selection


def niche_case(seed, n, m, grid):
    """Objectives (on a coarse grid: many ties and duplicate rows), levels
    with unsorted individuals, a critical level and a count the levels can
    serve, reference points on the simplex."""
    rng = np.random.default_rng(seed)
    objv = rng.integers(0, 4, size=(n, m)).astype(float) if grid else rng.random((n, m))
    levels = rng.integers(1, 5, size=n).astype(float)
    levels[rng.random(n) < 0.1] = np.inf
    cri = int(rng.integers(1, 5))
    low, high = int((levels < cri).sum()), int((levels <= cri).sum())
    need = int(rng.integers(low, high + 1))
    if need >= n:
        need = n - 1
        levels[:] = 1.0
        cri = 1
    ref = simplex(m, {1: 1, 2: 5, 3: 4, 4: 3, 5: 2}[m])
    return objv, levels, cri, need, ref


NICHE_RANDOM = [
    pytest.param(seed, n, m, grid, id=f"{'grid' if grid else 'float'}-{n}x{m}-seed{seed}")
    for seed in range(8)
    for n, m in [(12, 2), (40, 3), (90, 5), (15, 1)]
    for grid in (False, True)
]


@pytest.mark.parametrize("seed, n, m, grid", NICHE_RANDOM)
def test_nichepick_matches_the_reference(seed, n, m, grid):
    objv, levels, cri, need, ref = niche_case(seed, n, m, grid)
    before = snapshot([objv, levels, ref])
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("error")
        expected = ref_nichepick(objv, levels, cri, need, ref)
        got = nichepick(objv, levels, cri, need, ref)
        assert same(got, expected)
        assert got.sum() == max(need, int((levels < cri).sum()))
        assert same(nichepick(objv, levels, cri, need, ref, None, True), expected)
        signs = np.where(np.arange(m) % 2, -1, 1)
        assert same(nichepick(objv * signs, levels, cri, need, ref, signs), expected)
    assert all(same(a, b) for a, b in zip([objv, levels, ref], before))


def test_both_intercept_rules_occur_in_the_random_cases():
    rules = set()
    for case in NICHE_RANDOM:
        objv, levels, cri, need, ref = niche_case(*case.values)
        if objv.shape[0] > need:
            sel = np.vstack([objv[levels < cri], objv[levels == cri]])
            x = sel - sel.min(axis=0)
            w = np.where(np.eye(x.shape[1], dtype=bool), 1.0, 1e-6)
            rules.add(bool(np.linalg.det(x[np.argmin(np.max(x[:, None, :] / w, axis=2), axis=0)]) == 0))
    assert rules == {True, False}


# A, B fix the ideal point (0, 0) and make the extreme points the unit
# vectors, so the normalised set is ObjV itself.  P1 lies on the diagonal,
# P2 near the second axis, P3 near the first.
HAND = A([[1.0, 0.0], [0.0, 1.0], [0.5, 0.5], [0.2, 0.6], [0.9, 0.3]])
AXES_AND_DIAGONAL = A([[1.0, 0.0], [0.0, 1.0], [1.0, 1.0]])

NICHE_HAND = {
    # niches: (1, 0) holds A, P3; (0, 1) holds B, P2; the diagonal holds P1
    "count 0 serves the nearest, lowest-numbered point first": (HAND, [1] * 5, 1, 3, AXES_AND_DIAGONAL, [1, 1, 1, 0, 0]),
    "then the lowest-numbered open row of the least served point": (HAND, [1] * 5, 1, 4, AXES_AND_DIAGONAL, [1, 1, 1, 0, 1]),
    "a row below the critical level fills its niche": (HAND, [2, 2, 2, 1, 2], 2, 3, AXES_AND_DIAGONAL, [1, 0, 1, 1, 0]),
    "then equal counts in point order": (HAND, [2, 2, 2, 1, 2], 2, 4, AXES_AND_DIAGONAL, [1, 0, 1, 1, 1]),
    # one reference point: the nearest first, then row order whatever the distance
    "one point, nothing below: nearest first": (HAND, [1] * 5, 1, 2, A([[1.0, 1.0]]), [1, 0, 1, 0, 0]),
    "one point, nothing below: then row order": (HAND, [1] * 5, 1, 3, A([[1.0, 1.0]]), [1, 1, 1, 0, 0]),
    "one point, a row below: row order only": (HAND, [2, 1, 2, 2, 2], 2, 2, A([[1.0, 1.0]]), [1, 1, 0, 0, 0]),
    "L equal to needNum: no critical row": (HAND, [1, 1, 2, 2, 2], 2, 2, AXES_AND_DIAGONAL, [1, 1, 0, 0, 0]),
    "L above needNum: all below, none critical": (HAND, [1, 1, 1, 2, 2], 2, 2, AXES_AND_DIAGONAL, [1, 1, 1, 0, 0]),
    "negative needNum: the rows below only": (HAND, [1, 2, 2, 2, 2], 2, -1, AXES_AND_DIAGONAL, [1, 0, 0, 0, 0]),
    "unsorted rows never survive": (HAND, [np.inf, nan, 1, 1, 1], 1, 3, AXES_AND_DIAGONAL, [0, 0, 1, 1, 1]),
    "criLevel 2.9 acts as 2": (HAND, [1, 2, 2, 3, 3], 2.9, 3, AXES_AND_DIAGONAL, [1, 1, 1, 0, 0]),
    "needNum 4.5 acts as 4": (HAND, [1] * 5, 1, 4.5, AXES_AND_DIAGONAL, [1, 1, 1, 0, 1]),
    # the ideal row is both extreme points (no hyperplane) and takes the first axis (cosine NaN); the first
    # column's largest value, exactly 1e-6, is raised to 2e-6: P1 -> (0.5, 0.5) on the diagonal, nearer than
    # P2 -> (0.5, 1) (left at 1e-6: (1, 0.5) and (1, 1), and P2 would be the nearer)
    "intercept of exactly 1e-6 raised": (A([[0.0, 0.0], [1e-6, 0.5], [1e-6, 1.0]]), [1] * 3, 1, 2, AXES_AND_DIAGONAL, [1, 1, 0]),
    # one objective: E = [0], so 1 / (largest translated value); the ideal row has cosine NaN
    "one objective, NaN distance first stays": (A([[1.0], [3.0], [2.0]]), [1, 1, 1], 1, 1, A([[1.0]]), [1, 0, 0]),
    "one objective, NaN distance later never wins": (A([[3.0], [1.0], [2.0]]), [1, 1, 1], 1, 1, A([[1.0]]), [1, 0, 0]),
}


@pytest.mark.parametrize("objv, levels, cri, need, ref, expected", NICHE_HAND.values(), ids=NICHE_HAND.keys())
def test_nichepick_hand_worked(objv, levels, cri, need, ref, expected):
    levels = np.array(levels, dtype=float)
    got = nichepick(objv, levels, cri, need, ref)
    assert same(got, np.array(expected, dtype=bool))


@pytest.mark.parametrize(
    "n, need", [(5, 5), (5, 7), (0, 0)], ids=["N equal to needNum", "N below needNum", "no rows, needNum 0"]
)
def test_nothing_to_select_returns_every_index(n, need):
    state = np.random.get_state()
    got = nichepick(np.ones((n, 2)), None, None, need, None)
    assert same(got, np.arange(n, dtype=np.int32))
    assert same_state(np.random.get_state(), state)


def same_state(a, b):
    return same(a[1], b[1]) and a[2:] == b[2:]


def one_seed_call(call):
    """Runs `call`, checking that NumPy's generator moved by exactly one seed
    draw and that the C generator stands where srand(seed) leaves it."""
    state = np.random.get_state()
    seed = int(np.random.randint(2, 2147483647))
    after_one = np.random.get_state()
    np.random.set_state(state)
    result = call()
    assert same_state(np.random.get_state(), after_one)
    got = [CRand.rand() for _ in range(5)]
    CRand.seed(seed)
    assert got == [CRand.rand() for _ in range(5)]
    return result


def test_nichepick_seeds_the_c_generator_and_draws_nothing():
    np.random.seed(11)
    CRand.seed(77)
    objv, levels, cri, need, ref = niche_case(3, 40, 3, False)
    first = one_seed_call(lambda: nichepick(objv, levels, cri, need, ref))
    np.random.seed(12)
    CRand.seed(5)
    assert same(one_seed_call(lambda: nichepick(objv, levels, cri, need, ref, None, True)), first)


def test_empty_selected_set_is_no_fault():
    np.random.seed(3)
    got = one_seed_call(lambda: nichepick(HAND, np.full(5, np.inf), 1, 0, AXES_AND_DIAGONAL))
    assert same(got, np.zeros(5, dtype=bool))


def test_too_few_critical_rows_raise_after_the_seed_draw():
    np.random.seed(4)
    state = np.random.get_state()
    np.random.randint(2, 2147483647)
    after_one = np.random.get_state()
    np.random.set_state(state)
    with raises_error("nichepick", CRITICAL_MSG):
        nichepick(HAND, A([3.0, 3, 3, 1, 1]), 1, 3, AXES_AND_DIAGONAL)
    assert same_state(np.random.get_state(), after_one)
    with raises_error("nichepick", CRITICAL_MSG):
        nichepick(HAND, A([1.0, 1, 1, 1, 1]), 0, 2, AXES_AND_DIAGONAL)


LEVELS = A([1.0, 1, 2, 2, 2])
NICHE_FAILURES = {
    "Parallel 1 before anything": ((None, None, None, None, None, [1], 1), RuntimeError, PARALLEL_MSG),
    "Parallel numpy bool": ((HAND, LEVELS, 2, 3, AXES_AND_DIAGONAL, None, np.bool_(False)), RuntimeError, PARALLEL_MSG),
    "ObjV list": (([[1.0, 2.0]], LEVELS, 2, 3, AXES_AND_DIAGONAL), AttributeError, None),
    "maxormins list": ((HAND, LEVELS, 2, 3, AXES_AND_DIAGONAL, [1, 1]), RuntimeError, MAXORMINS_MSG),
    "maxormins 2-D": ((HAND, LEVELS, 2, 3, AXES_AND_DIAGONAL, A([[1, 1]])), RuntimeError, MAXORMINS_MSG),
    "maxormins too long": ((HAND, LEVELS, 2, 3, AXES_AND_DIAGONAL, A([1, 1, 1])), RuntimeError, MAXORMINS_MSG),
    "ObjV 1-D": ((A([1.0, 2, 3, 4, 5]), LEVELS, 2, 3, AXES_AND_DIAGONAL), ValueError, None),
    "ObjV 1-D with maxormins": ((A([1.0, 2, 3, 4, 5]), LEVELS, 2, 3, AXES_AND_DIAGONAL, A([1])), IndexError, None),
    "ObjV 3-D": ((np.ones((5, 2, 2)), LEVELS, 2, 3, AXES_AND_DIAGONAL), ValueError, None),
    "ObjV 3-D with maxormins": ((np.ones((5, 2, 2)), LEVELS, 2, 3, AXES_AND_DIAGONAL, A([1, 1])), ValueError, None),
    "needNum None": ((HAND, LEVELS, 2, None, AXES_AND_DIAGONAL), TypeError, None),
    "criLevel str": ((HAND, LEVELS, "2", 3, AXES_AND_DIAGONAL), TypeError, None),
    "criLevel huge": ((HAND, LEVELS, 2**40, 3, AXES_AND_DIAGONAL), OverflowError, None),
    "refPoint list": ((HAND, LEVELS, 2, 3, [[1.0, 0.0]]), TypeError, "Cannot convert list to numpy.ndarray"),
    "refPoint int64": ((HAND, LEVELS, 2, 3, A([[1, 0], [0, 1]])), ValueError, "Buffer dtype mismatch"),
    "refPoint 1-D": ((HAND, LEVELS, 2, 3, A([1.0, 1.0])), ValueError, "Buffer has wrong number of dimensions"),
    "refPoint None": ((HAND, LEVELS, 2, 3, None), ValueError, "refPoint must hold at least one"),
    "refPoint without rows": ((HAND, LEVELS, 2, 3, np.zeros((0, 2))), ValueError, "refPoint must hold at least one"),
}


@pytest.mark.parametrize(
    "levels, ref, error",
    [(A([1.0, 1, 2, 2]), AXES_AND_DIAGONAL, IndexError), (np.ones((5, 1)), AXES_AND_DIAGONAL, IndexError),
     ([1, 1, 2, 2, 2], AXES_AND_DIAGONAL, TypeError), (LEVELS, np.ones((2, 3)), ValueError)],
    ids=["levels too short", "levels 2-D", "levels list", "refPoint columns differ"],
)
def test_nichepick_failures_after_the_seed_draw(levels, ref, error):
    with pytest.raises(error):
        nichepick(HAND, levels, 2, 3, ref)


@pytest.mark.parametrize(
    "objv",
    [HAND.astype(np.float32), (HAND * 10).astype(np.int64), np.asfortranarray(HAND), HAND.astype(">f8")],
    ids=["float32", "int64", "Fortran", "big-endian"],
)
def test_nichepick_converts_objv_on_a_copy(objv):
    before = snapshot([objv])
    ref_objv = np.ascontiguousarray(objv, dtype=float)
    assert same(nichepick(objv, LEVELS, 2, 3, AXES_AND_DIAGONAL), nichepick(ref_objv, LEVELS, 2, 3, AXES_AND_DIAGONAL))
    assert same(objv, before[0])


@pytest.mark.parametrize(
    "maxormins, factors",
    [(A([1, -1]), [1, -1]), (A([1.0, -1.9]), [1, -1]), (A([2, 1]), [2, 1]), (A([1, 1], dtype=np.int8), [1, 1])],
    ids=["negates", "truncates", "doubles", "int8"],
)
def test_nichepick_maxormins(maxormins, factors):
    objv, levels, cri, need, ref = niche_case(5, 40, 2, False)
    assert same(
        nichepick(objv, levels, cri, need, ref, maxormins), nichepick(objv * factors, levels, cri, need, ref)
    )


def test_strided_refpoint_is_read_as_its_values():
    objv, levels, cri, need, ref = niche_case(6, 40, 3, False)
    wide = np.zeros((ref.shape[0], 6))
    wide[:, ::2] = ref
    assert same(nichepick(objv, levels, cri, need, wide[:, ::2]), nichepick(objv, levels, cri, need, ref))


def _on_line_case():
    """A direction (1, k) and a multiple t of it whose computed cosine with
    the direction rounds above 1: its squared sine is negative."""
    for k in range(2, 400):
        r = A([1.0, float(k)]) / (k + 1)
        for t in (0.3, 0.7, 0.9, 0.55):
            objv = np.vstack([HAND[:2], t * r + 0.01 * A([k, -1.0]) / (k + 1), t * r])
            ref = np.vstack([AXES_AND_DIAGONAL[:2], r])
            _, _, l, x, assoc, _ = ref_niche_parts(objv, A([1.0, 1, 2, 2]), 2, 3, ref, clamp=False)
            s = 1 - ref_cos(x, ref) ** 2
            if list(assoc) == [0, 1, 2, 2] and s[3, 2] < 0:
                return objv, ref
    raise AssertionError("no direction rounds above cosine 1")


def test_a_point_on_its_reference_line_has_distance_zero():
    """The squared sine of a point on a reference line can round below 0;
    its distance is 0 (not NaN), so it beats a farther point of the niche."""
    objv, ref = _on_line_case()
    levels = A([1.0, 1, 2, 2])
    with np.errstate(invalid="ignore"):
        assert same(ref_nichepick(objv, levels, 2, 3, ref, clamp=False), A([True, True, True, False]))
    assert same(nichepick(objv, levels, 2, 3, ref), A([True, True, False, True]))


# ---------------------------------------------------------- guided selection


def guide_case(seed, n, m, grid):
    rng = np.random.default_rng(seed)
    objv = rng.integers(0, 4, size=(n, m)).astype(float) if grid else rng.normal(size=(n, m))
    ref = np.vstack([simplex(m, {1: 1, 2: 6, 3: 4, 5: 2}[m]), rng.random((3, m))])
    CV = rng.normal(size=(n, 2))
    CV[rng.random(n) < 0.6] *= -1e-3
    return objv, ref, CV


GUIDE_RANDOM = [
    pytest.param(seed, n, m, grid, cv, p, id=f"{'grid' if grid else 'float'}-{n}x{m}-{'CV' if cv else 'free'}-{p}-{seed}")
    for seed in range(4)
    for n, m in [(10, 2), (60, 3), (150, 5), (8, 1)]
    for grid in (False, True)
    for cv, p in [(False, 0.1), (True, 2.5), (True, 0.0)]
]


@pytest.mark.parametrize("seed, n, m, grid, cv, p_theta", GUIDE_RANDOM)
def test_guidepick_matches_the_reference(seed, n, m, grid, cv, p_theta):
    objv, ref, CV = guide_case(seed, n, m, grid)
    CV = CV if cv else None
    before = snapshot([objv, ref, CV])
    with warnings.catch_warnings(record=True) as caught, np.errstate(all="ignore"):
        warnings.simplefilter("always")
        flag, gamma = guidepick(objv, ref, p_theta, CV)
        expected, expected_gamma = ref_guidepick(objv, ref, p_theta, CV)
        assert same(flag, expected) and same(gamma, expected_gamma)
        assert len(caught) == int((ref_cos_self(ref) >= 1).any())
        again = guidepick(objv, ref, p_theta, CV, gamma, None, True)
        assert same(again[0], expected) and again[1] is gamma
        assert len(caught) == int((ref_cos_self(ref) >= 1).any())
    assert all(same(a, b) for a, b in zip([objv, ref, CV], before))


SINGLE = A([[1.0, 2.0], [2.0, 1.0], [1.5, 1.5]])
DIAG = A([[1.0, 1.0]])
AXES = A([[1.0, 0.0], [0.0, 1.0]])
ON_DIAGONAL = A([[0.0, 5.0], [5.0, 0.0], [3.0, 3.0], [2.0, 2.0], [1.0, 1.0]])

GUIDE_HAND = {
    "one vector: least APD": (SINGLE, DIAG, 1.0, None, [0, 0, 1]),
    "one vector: equal APD, lower row": (SINGLE, DIAG, 1.0, A([[0.0], [0.0], [1.0]]), [1, 0, 0]),
    "one vector: none feasible, least sum": (SINGLE, DIAG, 1.0, A([[3.0], [2.0], [2.5]]), [0, 1, 0]),
    "one vector: none feasible, equal sums, lower row": (SINGLE, DIAG, 1.0, A([[2.0], [2.0], [2.5]]), [1, 0, 0]),
    "sum 2e-12 is infeasible, 1e-12 feasible": (
        ON_DIAGONAL, DIAG, 1.0, A([[0, 0], [0, 0], [-5, 0], [1e-12, -3], [2e-12, 0]]), [0, 0, 0, 1, 0]),
    "sum 0 of a negative row is feasible": (
        ON_DIAGONAL, DIAG, 1.0, A([[0, 0], [0, 0], [-5, 0], [3e-12, -3], [2e-12, 0]]), [0, 0, 1, 0, 0]),
    "an all-infeasible vector beside feasible ones": (
        A([[0.0, 4.0], [0.1, 3.0], [4.0, 0.0], [3.0, 0.1]]), AXES, 1.0, A([[3.0], [2.0], [0.0], [0.0]]), [0, 1, 0, 1]),
    "P_theta 0: the least norm whatever the angle": (A([[0.0, 2.0], [2.0, 0.0], [1.0, 1.2]]), DIAG, 0.0, None, [0, 0, 1]),
    "a single individual": (A([[3.0, 4.0]]), AXES, 1.0, None, [1]),
    "the column minima first in vector 0 stays": (A([[0.0, 0.0], [1.0, 2.0], [2.0, 1.0]]), AXES, 1.0, None, [1, 1, 0]),
    "the column minima later never displaces": (A([[2.0, 1.0], [1.0, 2.0], [0.0, 0.0]]), AXES, 1.0, None, [1, 1, 0]),
    "two of five vectors occupied, two selected": (A([[1.0, 1.0], [2.0, 1.1]]), simplex(2, 4), 1.0, None, [1, 1]),
}


@pytest.mark.parametrize("objv, ref, p_theta, CV, expected", GUIDE_HAND.values(), ids=GUIDE_HAND.keys())
def test_guidepick_hand_worked(objv, ref, p_theta, CV, expected):
    with np.errstate(invalid="ignore"):
        flag, gamma = guidepick(objv, ref, p_theta, CV)
    assert same(flag, np.array(expected, dtype=bool))


def test_one_reference_vector_has_gamma_half_pi():
    assert same(guidepick(SINGLE, DIAG, 1.0)[1], A([math.pi / 2]))


def test_equal_reference_vectors_warn_once():
    ref = A([[1.0, 0.0], [1.0, 0.0], [0.0, 1.0]])
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        flag, gamma = guidepick(SINGLE, ref, 1.0)
    assert [(w.category, str(w.message)) for w in caught] == [(RuntimeWarning, WARNING_TEXT)]
    assert same(gamma, np.full(3, math.pi / 2))
    given = np.full(3, math.pi / 2)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        again = guidepick(SINGLE, ref, 1.0, None, given)
    assert again[1] is given and same(again[0], flag)


def test_the_warning_can_stop_the_call():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(RuntimeWarning):
            guidepick(SINGLE, A([[1.0, 0.0], [2.0, 0.0]]), 1.0)


def _parallel_pair():
    """Two distinct reference vectors, one a multiple of the other, whose
    computed cosine rounds above 1."""
    for k in range(2, 400):
        for t in (3.0, 0.3, 7.0, 0.7):
            ref = A([[1.0, float(k)], [t, t * k], [float(k), 1.0]])
            if cos_self(ref, False)[0, 1] > 1:
                return ref
    raise AssertionError("no pair rounds above cosine 1")


def test_parallel_vectors_whose_cosine_rounds_above_one_count_as_equal():
    ref = _parallel_pair()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        flag, gamma = guidepick(SINGLE, ref, 1.0)
    assert len(caught) == 1
    assert not np.isnan(gamma).any() and same(gamma, ref_gamma(ref))


def _on_direction_case():
    """A direction (1, k) and a point on it whose cosine distance to it
    rounds below 0, so that 1 - d lies above 1."""
    for k in range(2, 400):
        r = A([1.0, float(k)])
        for t in (3.0, 0.3, 7.0, 0.7, 1.3):
            objv = A([[5.0, 0.0], [0.0, 5.0 * k], list(t * r + 0.01 * A([k, -1.0])), list(t * r)])
            ref = A([[1.0, 0.0], [0.0, 1.0], list(r)])
            d = 1.0 - ref_cos(objv - objv.min(axis=0), ref)
            if [first_min(row) for row in d] == [0, 1, 2, 2] and 1.0 - d[3, 2] > 1.0:
                return objv, ref
    raise AssertionError("no point rounds above cosine 1")


def test_a_point_on_its_reference_direction_has_angle_zero():
    """1 - d can round above 1 for a point on its direction: its angle is 0
    (not NaN), so it beats a farther member of the vector."""
    objv, ref = _on_direction_case()
    with np.errstate(invalid="ignore"):
        assert same(ref_guidepick(objv, ref, 1.0, clamp=False)[0], A([True, True, True, False]))
    assert same(guidepick(objv, ref, 1.0)[0], A([True, True, False, True]))


def test_guidepick_computes_on_a_copy_of_cv():
    CV = A([[-1.0, 2.0], [-3.0, -4.0], [0.5, -0.5]])
    before = CV.copy()
    flag, _ = guidepick(SINGLE, DIAG, 1.0, CV)
    assert same(CV, before)
    assert same(flag, A([False, True, False]))


def test_no_individuals_give_an_empty_mask():
    flag, gamma = guidepick(np.zeros((0, 2)), AXES, 1.0, np.zeros((0, 3)))
    assert same(flag, np.zeros(0, dtype=bool)) and same(gamma, np.full(2, math.pi / 2))


def test_guidepick_draws_no_random_number():
    np.random.seed(8)
    state = np.random.get_state()
    CRand.seed(99)
    objv, ref, CV = guide_case(1, 30, 3, False)
    guidepick(objv, ref, 0.5, CV)
    got = [CRand.rand() for _ in range(3)]
    CRand.seed(99)
    assert got == [CRand.rand() for _ in range(3)]
    assert same_state(np.random.get_state(), state)


GUIDE_FAILURES = {
    "Parallel 1 before anything": ((None, None, None, None, None, [1], 1), RuntimeError, PARALLEL_MSG),
    "Parallel str": ((SINGLE, DIAG, 1.0, None, None, None, "True"), RuntimeError, PARALLEL_MSG),
    "Parallel numpy bool": ((SINGLE, DIAG, 1.0, None, None, None, np.bool_(True)), RuntimeError, PARALLEL_MSG),
    "ObjV list": (([[1.0, 2.0]], DIAG, 1.0), AttributeError, None),
    "maxormins list": ((SINGLE, DIAG, 1.0, None, None, [1, 1]), RuntimeError, MAXORMINS_MSG),
    "maxormins 2-D": ((SINGLE, DIAG, 1.0, None, None, A([[1, 1]])), RuntimeError, MAXORMINS_MSG),
    "maxormins too short": ((SINGLE, DIAG, 1.0, None, None, A([1])), RuntimeError, MAXORMINS_MSG),
    "ObjV 1-D": ((A([1.0, 2.0]), DIAG, 1.0), ValueError, "Buffer has wrong number of dimensions"),
    "ObjV 1-D with maxormins": ((A([1.0, 2.0]), DIAG, 1.0, None, None, A([1, 1])), IndexError, None),
    "ObjV 3-D": ((np.ones((3, 2, 2)), DIAG, 1.0), ValueError, "Buffer has wrong number of dimensions"),
    "ObjV 3-D with maxormins": ((np.ones((3, 2, 2)), DIAG, 1.0, None, None, A([1, 1])), ValueError, None),
    "refPoint None": ((SINGLE, None, 1.0), AttributeError, None),
    "refPoint Fortran": ((SINGLE, np.asfortranarray(AXES * 2), 1.0), ValueError, "ndarray is not C-contiguous"),
    "refPoint without rows": ((SINGLE, np.zeros((0, 2)), 1.0), ValueError, "refPoint must hold at least one"),
    "refPoint columns differ": ((SINGLE, np.eye(3), 1.0), ValueError, None),
    "P_theta None": ((SINGLE, DIAG, None), TypeError, None),
    "P_theta text": ((SINGLE, DIAG, "abc"), ValueError, None),
    "Gamma list": ((SINGLE, DIAG, 1.0, None, [1.0]), TypeError, "Cannot convert list to numpy.ndarray"),
    "Gamma 2-D": ((SINGLE, DIAG, 1.0, None, A([[1.0]])), ValueError, "Buffer has wrong number of dimensions"),
    "Gamma float32": ((SINGLE, DIAG, 1.0, None, A([1.0], dtype=np.float32)), ValueError, "Buffer dtype mismatch"),
    "Gamma too short": ((SINGLE, AXES, 1.0, None, A([1.0])), ValueError, "Gamma must hold one angle"),
    "Gamma too long": ((SINGLE, DIAG, 1.0, None, A([1.0, 1.0])), ValueError, "Gamma must hold one angle"),
    "CV too few rows": ((SINGLE, DIAG, 1.0, np.ones((2, 1))), ValueError, "CV must hold one row"),
    "CV too many rows": ((SINGLE, DIAG, 1.0, np.ones((4, 1))), ValueError, "CV must hold one row"),
    "CV int": ((SINGLE, DIAG, 1.0, np.ones((3, 1), dtype=int)), ValueError, "Buffer dtype mismatch"),
    "CV list": ((SINGLE, DIAG, 1.0, [[1.0], [0.0], [0.0]]), TypeError, None),
    "CV 1-D": ((SINGLE, DIAG, 1.0, A([1.0, 0.0, 0.0])), ValueError, None),
}


REFUSALS = {f"{func.__name__}: {case}": (func, *row)
            for func, table in ((nichepick, NICHE_FAILURES), (guidepick, GUIDE_FAILURES))
            for case, row in table.items()}


@pytest.mark.parametrize("func, args, error, text", REFUSALS.values(), ids=REFUSALS.keys())
def test_refusals_draw_no_seed(func, args, error, text):
    """The module's own message (or the interpreter's own exception), no seed
    drawn, the caller's arrays unchanged."""
    before = snapshot(args)
    state = np.random.get_state()
    with pytest.raises(error) as info:
        func(*args)
    if error is RuntimeError:
        assert str(info.value) == f"error in {func.__name__}: {text}"
    elif text is not None:
        assert str(info.value).startswith(text)
    assert same_state(np.random.get_state(), state)
    assert all(same(a, b) for a, b in zip(args, before))


GUIDE_OBJV, GUIDE_REF, GUIDE_CV = guide_case(2, 40, 3, False)


@pytest.mark.parametrize(
    "changed, plain",
    [
        ((GUIDE_OBJV.astype(np.float32), GUIDE_REF, 0.5), (GUIDE_OBJV.astype(np.float32).astype(float), GUIDE_REF, 0.5)),
        (((GUIDE_OBJV * 10).astype(np.int64), GUIDE_REF, 0.5), ((GUIDE_OBJV * 10).astype(np.int64).astype(float), GUIDE_REF, 0.5)),
        ((np.asfortranarray(GUIDE_OBJV), GUIDE_REF, 0.5), (GUIDE_OBJV, GUIDE_REF, 0.5)),
        ((GUIDE_OBJV, (GUIDE_REF * 4).astype(int), 0.5), (GUIDE_OBJV, (GUIDE_REF * 4).astype(int).astype(float), 0.5)),
        ((GUIDE_OBJV, np.ascontiguousarray(np.asfortranarray(GUIDE_REF)), 0.5), (GUIDE_OBJV, GUIDE_REF, 0.5)),
        ((GUIDE_OBJV, GUIDE_REF, "2.5"), (GUIDE_OBJV, GUIDE_REF, 2.5)),
        ((GUIDE_OBJV, GUIDE_REF, 0.1), (GUIDE_OBJV, GUIDE_REF, 0.10000000149011612)),
        ((GUIDE_OBJV, GUIDE_REF, 1e300), (GUIDE_OBJV, GUIDE_REF, np.inf)),
        ((GUIDE_OBJV, GUIDE_REF, 0.5, None, None, A([1, 1, 1])), (GUIDE_OBJV, GUIDE_REF, 0.5)),
        ((GUIDE_OBJV, GUIDE_REF, 0.5, None, None, A([-1, -1, -1])), (-GUIDE_OBJV, GUIDE_REF, 0.5)),
        ((GUIDE_OBJV, GUIDE_REF, 0.5, None, None, A([0.9, -1.5, 1.0])), (GUIDE_OBJV * [0, -1, 1], GUIDE_REF, 0.5)),
        ((GUIDE_OBJV, GUIDE_REF, 0.5, None, None, None, None), (GUIDE_OBJV, GUIDE_REF, 0.5)),
        ((GUIDE_OBJV, GUIDE_REF, 0.5, None, None, None, True), (GUIDE_OBJV, GUIDE_REF, 0.5)),
        ((GUIDE_OBJV, GUIDE_REF, 0.5, GUIDE_CV, None), (GUIDE_OBJV, GUIDE_REF, 0.5, GUIDE_CV)),
    ],
    ids=["float32 ObjV", "int64 ObjV", "Fortran ObjV", "int refPoint", "C copy of a Fortran refPoint", "P_theta text",
         "P_theta single precision", "P_theta beyond single precision", "maxormins ones", "maxormins minus ones",
         "maxormins truncated", "Parallel None", "Parallel True", "Gamma None"],
)
def test_guidepick_equivalent_calls(changed, plain):
    before = snapshot(changed)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        got = guidepick(*changed)
        expected = guidepick(*plain)
    assert same(got, expected)
    assert all(same(a, b) for a, b in zip(changed, before))


# ---------------------------------------------------- peers, where rules agree

try:
    from pymoo.algorithms.moo.nsga3 import associate_to_niches, calc_niche_count, niching
    from pymoo.algorithms.moo.rvea import APDSurvival
    from pymoo.core.population import Population
except ImportError:
    niching = None

needs_pymoo = pytest.mark.skipif(niching is None, reason="pymoo is not installed")


class KeepOrder:
    """A random state under which pymoo's niching breaks every tie by the
    lowest index, as this library's niche choice does."""

    def permutation(self, n):
        return np.arange(n)

    def shuffle(self, x):
        pass


@needs_pymoo
@pytest.mark.parametrize("seed, n, m", [(s, n, m) for s in range(3) for n, m in [(90, 3), (200, 5)]])
def test_niche_choice_agrees_with_pymoo_niching(seed, n, m):
    """Same normalised points: pymoo's association and perpendicular
    distances, then its niching with ties kept in index order."""
    rng = np.random.default_rng(seed)
    objv = rng.random((n, m))
    levels = rng.integers(1, 4, size=n).astype(float)
    cri = 2
    need = int((levels < cri).sum() + (levels == cri).sum() // 2)
    ref = simplex(m, 4 if m == 3 else 2)
    mask, crit, l, x, _, _ = ref_niche_parts(objv, levels, cri, need, ref)
    niche, dist, _ = associate_to_niches(x, ref, np.zeros(m), np.ones(m))
    count = calc_niche_count(len(ref), niche[:l])
    survivors = niching(np.empty(len(crit)), need - l, count, niche[l:], dist[l:], random_state=KeepOrder())
    expected = mask.copy()
    expected[crit[np.array(survivors, dtype=int)]] = True
    assert same(nichepick(objv, levels, cri, need, ref), expected)


@needs_pymoo
@pytest.mark.parametrize("seed, n, m", [(s, n, m) for s in range(3) for n, m in [(80, 3), (200, 5)]])
def test_guided_selection_agrees_with_pymoo_apd_survival(seed, n, m):
    """pymoo's RVEA survival without constraints, at generation 1 of 2 with
    alpha 2: the penalty M * (1/2)^2, with pymoo's own gamma."""
    rng = np.random.default_rng(seed)
    objv = rng.random((n, m))
    ref = simplex(m, 4 if m == 3 else 2)
    survival = APDSurvival(ref, alpha=2.0)

    class Problem:
        n_obj = m

    pop = Population.new("F", objv, "index", np.arange(n))
    kept = survival._do(Problem(), pop, n, n_gen=1, n_max_gen=2)
    expected = np.zeros(n, dtype=bool)
    expected[kept.get("index")] = True
    flag, _ = guidepick(objv, ref, m * 0.25, None, survival.gamma)
    assert same(flag, expected)


# -------------------------------------------- the module namespace at call time


def test_the_selections_call_their_module_functions_as_they_stand(monkeypatch):
    calls = []

    def recording(module, name):
        original = getattr(module, name)

        def wrapper(*args):
            calls.append((name, args[-1]))
            return original(*args)

        monkeypatch.setattr(module, name, wrapper)

    recording(niche_mod, "cos_simularity")
    recording(guide_mod, "cos_spanmeter")
    recording(guide_mod, "cos_simularity_self_and_modify_the_eye_elements")
    nichepick(HAND, LEVELS, 2, 3, AXES_AND_DIAGONAL, None, True)
    guidepick(SINGLE, AXES, 1.0)
    guidepick(SINGLE, AXES, 1.0, None, A([1.0, 1.0]), None, True)
    assert calls == [
        ("cos_simularity", True),
        ("cos_simularity_self_and_modify_the_eye_elements", False),
        ("cos_spanmeter", False),
        ("cos_spanmeter", True),
    ]


@pytest.mark.parametrize(
    "module, name, result",
    [
        (niche_mod, "cos_simularity", np.zeros((2, 2))),
        (guide_mod, "cos_spanmeter", (np.zeros((3, 2)), np.zeros(2))),
        (guide_mod, "cos_spanmeter", (np.zeros((3, 1)), np.zeros(3))),
        (guide_mod, "cos_simularity_self_and_modify_the_eye_elements", np.zeros(4)),
    ],
    ids=["cosines too small", "norms too short", "distances too narrow", "self cosines 1-D"],
)
def test_results_of_replaced_functions_are_checked_before_reading(monkeypatch, module, name, result):
    monkeypatch.setattr(module, name, lambda *args: result)
    with pytest.raises(ValueError):
        if module is niche_mod:
            nichepick(HAND, LEVELS, 2, 3, AXES_AND_DIAGONAL)
        else:
            guidepick(SINGLE, AXES, 1.0)


def test_the_warning_goes_through_the_module_warnings(monkeypatch):
    seen = []

    class Warnings:
        @staticmethod
        def warn(text, category):
            seen.append((text, category))

    monkeypatch.setattr(guide_mod, "warnings", Warnings)
    guidepick(SINGLE, A([[1.0, 0.0], [1.0, 0.0]]), 1.0)
    assert seen == [(WARNING_TEXT, RuntimeWarning)]
