"""Rearranging, bit-flip and value-replacing mutations: slidejolt, tradejolt,
turnjolt, flipjolt and orderjolt, replayed against the C generator."""

import math

import numpy as np
import pytest

from conftest import (CRand, UNIT, needs_address_limit, next_seed, raises_error, run_isolated, same,
                      seed_after_one_draw, snapshot, unit)
from test_mutation_real import Frame, replay_seeded
from vemdar.core.flipjolt import flipjolt
from vemdar.core.orderjolt import orderjolt
from vemdar.core.slidejolt import slidejolt
from vemdar.core.tradejolt import tradejolt
from vemdar.core.turnjolt import turnjolt

crand = CRand()
A = np.array
NAN = float("nan")
I32 = np.iinfo(np.int32)

TEXT = {
    "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    "Parallel ": "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)",
    "Encoding": "Encoding must be RI, BG or P. (染色体编码必须是RI, BG 或P。)",
    "slide Encoding": "Encoding must be RI, BG or P. (染色体编码必须是是RI, BG 或P。)",
    "FieldDR type": "FieldDR must be an array. (译码矩阵FieldDR必须是Numpy ndarray类型矩阵。)",
    "FieldDR rows": "FieldDR must be a matrix with 3 rows. (译码矩阵必须有3行。)",
    "FieldDR cols": "FieldDR and OldChrom disagree. (译码矩阵的列数必须等于种群的列数。)",
    "trade FieldDR type": "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)",
    "trade FieldDR rows": "FieldDR must be a matrix with 3 rows. (区域描述器必须有3行。)",
    "trade FieldDR cols": "FieldDR and OldChrom disagree. (区域描述器的列数必须等于种群的列数。)",
    "MoveLen int": "When MoveLen is a scalar, it must be a integer bigger than 0. (当MoveLen是一个标量时，它必须是大于0的整数。)",
    "MoveLen list": "When MoveLen is a list, it must have only one element which is a integer that bigger than 0. "
    "(当MoveLen是个list列表时，它必须只包含一个元素且该元素是个大于0的整数。)",
    "MoveLen": "MoveLen illegal. (输入参数MoveLen不合法，详见help(slidejolt)帮助文档。)",
    "Pm type": "The type of Pm must be int or float. (变异概率Pm必须是float或int类型。)",
    "Pm range": "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)",
    "Pr type": "The type of Pr must be int or float. (逆转概率Pr必须是float或int类型。)",
    "Pr range": "Pr must be in [0, 1]. (逆转概率Pr必须在[0, 1]之间。)",
    "flip Encoding": "Encoding must be BG. (染色体编码必须是二进制/格雷编码。)",
    "Pm vector": "Pm must be a vector if Pm is an Numpy ndarray. (当Pm是Numpy ndarray类型时，Pm必须是一个一维数组。)",
    "Pm length": "Pm must be a vector which length is equal the length of chromosome. "
    "(当Pm是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "Pm entries": "Every element in Pm must be in [0, 1] if Pm is an array. (各变异概率Pm必须在[0, 1]之间。)",
    "flip Pm type": "The type of Pm must be int, float or Numpy ndarray. "
    "(变异概率Pm必须是float, int或者Numpy ndarray类型。)",
    "order Encoding": "Encoding must be P. (必须为排列编码。)",
    "MutN": "MutN must be an integer bigger than 0. (传入参数MutN必须是正整数。)",
    "Lind": "Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. (编码长度Lind必须小于Ub - Lb + 1，详见help。)",
    "Chromosome": "Chromosome error. (染色体不满足排列编码规则。)",
}


def raises_msg(module, key):
    return raises_error(module, TEXT[key])


# ----------------------------------------------------------------- references


def rows(n, seed, parallel):
    """Row indices, seeding the C generator as the routines do: once per call
    (even for no rows), or with seed + i before row i."""
    if not parallel:
        crand.seed(seed)
    for i in range(n):
        if parallel:
            crand.seed(seed + i)
        yield i


class Repair(Frame):
    """The random repair over private copies of FieldDR's rows: the FixType 4
    repair of the real-integer frame, then rounding."""

    def __call__(self, j, x):
        return self.finish(j, self.lb[j] if self.degenerate(j) else self.fix(j, 4, x))

    def result(self, y):
        return self.typed(np.array(y, dtype=np.float64).reshape(-1, self.lind))


def ints(x):
    return np.ascontiguousarray(x).astype(np.int32)


def ref_slide(x, field, encoding, movelen, seed, pm, pr, parallel):
    n, lind = x.shape
    repair = Repair(field) if encoding == "RI" else None
    src = np.asarray(x, dtype=np.float64) if repair else ints(x)
    drawn = not isinstance(movelen, list)
    m = lind if movelen is None else (movelen if drawn else movelen[0])
    m = min(m, lind - 1)
    big_n = 2 * lind + 1
    p, nn = float(m * (big_n - m)), float(big_n) * float(big_n)
    out = []
    for i in rows(n, seed, parallel):
        xs = src[i].tolist()
        ys = []

        def write(k):
            ys.append(repair(len(ys), xs[k]) if repair else xs[k])

        if not pm > unit():
            for k in range(lind):
                write(k)
            out.append(ys)
            continue
        if drawn:
            t = ((float(crand.rand()) * -UNIT) * p) * 4 + nn
            length = math.ceil((big_n - math.sqrt(t)) * 0.5)
        else:
            length = m
        big_k = lind - length + 1
        s = crand.rand() % big_k
        d = (s + crand.rand() % (big_k - 1) + 1) % big_k
        if d < s:
            before, after = list(range(d)), list(range(d, s)) + list(range(s + length, lind))
        else:
            before = list(range(s)) + list(range(s + length, d + length))
            after = list(range(d + length, lind))
        for k in before:
            write(k)
        seg = list(range(s, s + length))
        if pr > unit():
            seg.reverse()
        for k in seg + after:
            write(k)
        out.append(ys)
    if repair:
        return repair.result(out)
    return np.array(out, dtype=np.int32).reshape(n, lind)


def two_positions(lind):
    a = crand.rand() % lind
    return a, (a + crand.rand() % (lind - 1) + 1) % lind


def ref_trade(x, field, encoding, seed, pm, parallel):
    n, lind = x.shape
    repair = Repair(field) if encoding == "RI" else None
    src = np.asarray(x, dtype=np.float64) if repair else ints(x)
    out = []
    for i in rows(n, seed, parallel):
        xs = src[i].tolist()
        ys = [repair(j, v) for j, v in enumerate(xs)] if repair else list(xs)
        if pm > unit():
            a, b = two_positions(lind)
            if repair:
                ys[a] = repair(a, xs[b])
                ys[b] = repair(b, xs[a])
            else:
                ys[a], ys[b] = ys[b], ys[a]
        out.append(ys)
    if repair:
        return repair.result(out)
    return np.array(out, dtype=np.int32).reshape(n, lind)


def ref_turn(x, field, encoding, seed, pm, parallel):
    n, lind = x.shape
    repair = Repair(field) if encoding == "RI" else None
    src = np.asarray(x, dtype=np.float64) if repair else ints(x)
    out = []
    for i in rows(n, seed, parallel):
        xs = src[i].tolist()
        if pm > unit():
            a, b = two_positions(lind)
            lo, hi = min(a, b), max(a, b)
            xs[lo : hi + 1] = xs[lo : hi + 1][::-1]
        out.append([repair(j, v) for j, v in enumerate(xs)] if repair else xs)
    if repair:
        return repair.result(out)
    return np.array(out, dtype=np.int32).reshape(n, lind)


def wrap32(v):
    return (v + 2**31) % 2**32 - 2**31


def ref_flip(x, probs, seed, parallel):
    src = ints(x)
    n, lind = src.shape
    out = []
    for i in rows(n, seed, parallel):
        out.append([wrap32(1 - v) if probs[j] > unit() else v for j, v in enumerate(src[i].tolist())])
    return np.array(out, dtype=np.int32).reshape(n, lind)


def ref_order(x, lb, ub, seed, pm, mutn, parallel):
    src = ints(x)
    n, lind = src.shape
    mutn = min(mutn, lind)
    out = []
    for i in rows(n, seed, parallel):
        row = src[i].tolist()
        if pm > unit():
            where = {v: j for j, v in enumerate(row)}
            for _ in range(mutn):
                p = crand.rand() % lind
                o = crand.rand()
                if ub == lb:
                    continue
                v = row[p]
                w = lb + (v - lb + o % (ub - lb) + 1) % (ub - lb + 1)
                q = where.pop(w, None)
                del where[v]
                if q is not None:
                    row[q] = v
                    where[v] = q
                row[p] = w
                where[w] = p
        out.append(row)
    return np.array(out, dtype=np.int32).reshape(n, lind)


def assert_rearranged(got, x):
    """Every row holds the values of the same input row, in some order."""
    src = ints(x)
    assert got.dtype == np.int32 and got.shape == src.shape
    assert (np.sort(got, axis=1) == np.sort(src, axis=1)).all()


def assert_permutations(got, lb, ub):
    assert got.dtype == np.int32
    assert ((got >= lb) & (got <= ub)).all()
    assert all(len(set(r)) == len(r) for r in got.tolist())


# ---------------------------------------------------------------- populations

rng = np.random.default_rng(20)
PERM = A([rng.permutation(9) + 3 for _ in range(7)])  # values 3 .. 11
FIELD_P = A([[3] * 9, [11] * 9, [1] * 9])
BITS = rng.integers(0, 2, (6, 10))
# columns: continuous, discrete, discrete, one-value discrete, degenerate
# continuous, varTypes 2, wide continuous, narrow discrete
FIELD_RI = A([[0, -3, 2, 4, 1, -1, 0, 5], [10, 0, 5, 4, 1, 1, 100, 6], [0, 1, 1, 1, 0, 2, 0, 1]], dtype=float)
REALS = np.round(rng.uniform(-5, 12, (6, 8)), 3)
REALS[2, 3] = NAN
REALS[4, 0] = 10.0  # on the bound: kept
FIELD_DISCRETE = A([[0, -3, 2, 4, 5], [10, 0, 5, 4, 6], [1, 1, 1, 1, 1]], dtype=float)
REALS_DISCRETE = np.round(rng.uniform(-5, 12, (5, 5)), 2)
FIELD_VT2 = A([[0, 0, 0], [3, 3, 3], [2, 1, 2]], dtype=float)
REALS_VT2 = A([[2.7, 1.2, -0.5], [5.5, 2.0, 1.9]])

REARRANGE_CASES = [
    pytest.param("P", PERM, FIELD_P, id="P"),
    pytest.param("P", PERM.astype(np.int64)[:, ::-1], FIELD_P, id="P int64 strided"),
    pytest.param("P", PERM + 0.7, FIELD_P, id="P float truncated"),
    pytest.param("BG", BITS, None, id="BG"),
    pytest.param("BG", np.asfortranarray(BITS), "anything", id="BG Fortran"),
    pytest.param("RI", REALS, FIELD_RI, id="RI mixed"),
    pytest.param("RI", REALS_DISCRETE, FIELD_DISCRETE, id="RI all discrete"),
    pytest.param("RI", REALS_VT2, FIELD_VT2, id="RI varTypes 2"),
    pytest.param("RI", REALS.astype(np.float32), FIELD_RI.astype(np.int64), id="RI float32 int64 FieldDR"),
    pytest.param("RI", np.asfortranarray(REALS), np.asfortranarray(FIELD_RI), id="RI Fortran"),
    pytest.param("P", PERM[:, :2], FIELD_P[:, :2], id="P two genes"),
    pytest.param("RI", REALS[:, :2], FIELD_RI[:, :2], id="RI two genes"),
]


# ------------------------------------------------------------------ slidejolt

SLIDE_MODES = [
    pytest.param(None, None, 0, id="defaults"),
    pytest.param(1.0, 3, 0.5, id="max 3, half reversed"),
    pytest.param(0.6, 1, 1, id="one gene"),
    pytest.param(True, [2], 1.0, id="fixed 2 reversed"),
    pytest.param(0.5, [1], 0, id="fixed 1"),
    pytest.param(1, [50], 0.3, id="fixed beyond: rotation"),
    pytest.param(1, 10**30, 0, id="huge max"),
    pytest.param(1, [2**64], 0, id="fixed beyond 64 bits"),
    pytest.param(0, None, 1, id="Pm 0"),
    pytest.param(NAN, 2, NAN, id="NaN probabilities"),
    pytest.param(np.float64(0.7), True, np.float64(0.5), id="float64 scalars, MoveLen True"),
]


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("pm, movelen, pr", SLIDE_MODES)
@pytest.mark.parametrize("encoding, x, field", REARRANGE_CASES)
def test_slidejolt_replays(encoding, x, field, pm, movelen, pr, parallel):
    before = snapshot([x, field, movelen])
    got = replay_seeded(
        lambda: slidejolt(encoding, x, field, pm, movelen, pr, parallel),
        lambda seed: ref_slide(
            x, field, encoding, movelen, seed, 1.0 if pm is None else float(pm), 0.0 if pr is None else float(pr),
            parallel
        ),
    )
    assert all(same(a, b) for a, b in zip([x, field, movelen], before))
    if encoding != "RI":
        assert_rearranged(got, x)


def np_seed_drawing(wanted):
    """A seed of NumPy's generator whose operator seed makes the C generator
    draw `wanted(first draws)` true."""
    for np_seed in range(100000):
        np.random.seed(np_seed)
        crand.seed(next_seed())
        if wanted([crand.rand() for _ in range(4)]):
            return np_seed
    raise AssertionError("no seed found")


def test_slidejolt_worked_example():
    """Lind 8, fixed length 2: the segment (11, 12) starting at 1 moves to 5;
    reversed when the draw w says so."""
    x = A([[10, 11, 12, 13, 14, 15, 16, 17]])
    for reversed_, expected in [(False, [10, 13, 14, 15, 16, 11, 12, 17]), (True, [10, 13, 14, 15, 16, 12, 11, 17])]:
        np.random.seed(np_seed_drawing(
            lambda r: r[1] % 7 == 1 and (1 + r[2] % 6 + 1) % 7 == 5 and (0.5 > r[3] * UNIT) == reversed_))
        assert slidejolt("P", x, A([[10] * 8, [17] * 8, [1] * 8]), 1, [2], 0.5).tolist() == [expected]


def test_slidejolt_rotation_with_the_longest_fixed_segment():
    """MoveLen [k] with k >= Lind - 1: K is 2, so s = 0, d = 1 moves the last
    gene to the front and s = 1, d = 0 the first gene to the end."""
    x = A([[1, 2, 3, 4, 5]])
    np.random.seed(np_seed_drawing(lambda r: r[1] % 2 == 0))
    assert slidejolt("BG", x, None, 1, [9]).tolist() == [[5, 1, 2, 3, 4]]
    np.random.seed(np_seed_drawing(lambda r: r[1] % 2 == 1))
    assert slidejolt("BG", x, None, 1, [4]).tolist() == [[2, 3, 4, 5, 1]]


def test_slidejolt_rows_beyond_the_32_bit_length_limit():
    """From Lind 46341 on, 2 * Lind + 1 and M * (N - M) no longer fit 32 bits;
    the lengths are computed in 64 bits and every row stays a permutation."""
    lind = 50000
    x = np.tile(np.arange(lind, dtype=np.int32), (3, 1))
    x[1] = x[1][::-1]
    field = A([[0] * lind, [lind - 1] * lind, [1] * lind])
    got = replay_seeded(
        lambda: slidejolt("P", x, field, 1, None, 0.5, False),
        lambda seed: ref_slide(x, field, "P", None, seed, 1.0, 0.5, False),
    )
    assert_rearranged(got, x)
    assert not (got == x).all(axis=1).any()


@pytest.mark.parametrize("lind", [0, 1])
def test_slidejolt_short_rows_return_the_argument(lind):
    x = np.zeros((4, lind))
    state = next_seed()
    for enc in ("RI", "BG", "P"):
        assert slidejolt(enc, x, "not checked", "x", "y", "z") is x
    assert next_seed() == state


@pytest.mark.parametrize("encoding, field, dtype", [("P", FIELD_P, np.int32), ("BG", None, np.int32),
                                                    ("RI", FIELD_RI, np.float64),
                                                    ("RI", FIELD_DISCRETE, np.int32)])
def test_slidejolt_empty_population_still_draws_the_seed(encoding, field, dtype):
    cols = 9 if field is None else np.asarray(field).shape[1]
    x = np.zeros((0, cols))
    replay_seeded(
        lambda: slidejolt(encoding, x, field),
        lambda seed: ref_slide(x, field, encoding, None, seed, 1.0, 0.0, False).astype(dtype),
    )


def test_slidejolt_ri_repairs_every_gene():
    """An unmutated row comes back repaired: out-of-range genes redrawn,
    discrete genes rounded, the degenerate column set to its bound."""
    np.random.seed(4)
    got = slidejolt("RI", REALS, FIELD_RI, 0)
    lb, ub = FIELD_RI[0], FIELD_RI[1]
    widened = FIELD_RI[2] == 1
    lo, hi = np.where(widened, lb - 0.499999, lb), np.where(widened, ub + 0.499999, ub)
    inside = (REALS >= lo) & (REALS <= hi)
    keep = inside & (FIELD_RI[2] != 1) & (lb != ub)
    assert same(got[keep], REALS[keep])
    assert (got[:, 4] == 1).all()
    assert (got[[0, 1, 3, 4, 5], 3] == 4).all()  # one-value discrete column
    ok = ~np.isnan(got)
    assert ((got >= lb) & (got <= ub) | ~ok).all()
    assert np.isnan(got[2, 3])  # NaN fails both comparisons and stays


SLIDE_STEPS = [  # (position, bad value, message), in check order
    (6, 1, "Parallel"),
    (0, "X", "slide Encoding"),
    (2, "x", "FieldDR type"),
    (2, np.zeros((2, 9)), "FieldDR rows"),
    (2, np.zeros((3, 8)), "FieldDR cols"),
    (4, 0, "MoveLen int"),
    (4, [True], "MoveLen list"),
    (4, (3,), "MoveLen"),
    (3, "0.5", "Pm type"),
    (3, 1.5, "Pm range"),
    (5, np.int64(0), "Pr type"),
    (5, -0.1, "Pr range"),
]


def precedence_cases(steps):
    """For step k: every argument of a later check bad, those of earlier
    checks good, so that only the order of the checks decides."""
    for k, (_, _, key) in enumerate(steps):
        bad = {}
        for pos, value, _ in steps[k:]:
            bad.setdefault(pos, value)
        yield pytest.param(bad, key, id=key)


def check_refused(func, good, bad, key):
    args = list(good)
    for pos, value in bad.items():
        args[pos] = value
    before = snapshot(args)
    state = next_seed()
    with raises_msg(func.__name__, key):
        func(*args)
    assert next_seed() == state
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize("bad, key", list(precedence_cases(SLIDE_STEPS)))
def test_slidejolt_messages_in_order(bad, key):
    check_refused(slidejolt, ["P", PERM, FIELD_P, 0.5, 2, 0.5, False, None], bad, key)


@pytest.mark.parametrize(
    "args, error",
    [
        pytest.param(["P", np.arange(9), FIELD_P], IndexError, id="1-D OldChrom"),
        pytest.param(["P", np.zeros((7, 9, 2)), FIELD_P], ValueError, id="3-D OldChrom"),
        pytest.param(["RI", np.zeros((7, 2, 9)), np.zeros((3, 2))], ValueError, id="3-D OldChrom, 2 columns"),
        pytest.param(["P", None, FIELD_P], AttributeError, id="None OldChrom"),
        pytest.param(["P", PERM, np.zeros(9)], ValueError, id="1-D FieldDR"),
        pytest.param(["P", PERM, np.zeros((3, 9, 1))], ValueError, id="3-D FieldDR"),
        pytest.param(["P", PERM, FIELD_P, 1, [2, 3]], RuntimeError, id="two-element MoveLen list"),
        pytest.param(["P", PERM, FIELD_P, 1, [2.0]], RuntimeError, id="float in MoveLen list"),
        pytest.param(["P", PERM, FIELD_P, 1, np.int64(3)], RuntimeError, id="NumPy int MoveLen"),
        pytest.param(["P", PERM, FIELD_P, np.float32(0.5)], RuntimeError, id="float32 Pm"),
    ],
)
def test_slidejolt_interpreter_errors(args, error):
    state = next_seed()
    with pytest.raises(error):
        slidejolt(*args)
    assert next_seed() == state


def test_slidejolt_checks_parallel_before_the_shape():
    with raises_msg("slidejolt", "Parallel"):
        slidejolt("P", np.zeros((2, 2, 2)), None, None, None, 0, "yes")


# ------------------------------------------------------------------ tradejolt

TRADE_MODES = [
    pytest.param(None, id="default"),
    pytest.param(0.5, id="half"),
    pytest.param("0.5", id="string"),
    pytest.param(0, id="zero"),
    pytest.param(-3, id="negative"),
    pytest.param(NAN, id="NaN"),
    pytest.param(7, id="above one"),
]


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("pm", TRADE_MODES)
@pytest.mark.parametrize("encoding, x, field", REARRANGE_CASES)
def test_tradejolt_replays(encoding, x, field, pm, parallel):
    before = snapshot([x, field])
    got = replay_seeded(
        lambda: tradejolt(encoding, x, field, pm, parallel, 5, 6, 7),
        lambda seed: ref_trade(x, field, encoding, seed, 1.0 if pm is None else float(pm), parallel),
    )
    assert all(same(a, b) for a, b in zip([x, field], before))
    if encoding != "RI":
        assert_rearranged(got, x)


@pytest.mark.parametrize("lind", [0, 1])
def test_tradejolt_short_rows_return_the_argument(lind):
    x = np.zeros((4, lind))
    state = next_seed()
    for enc in ("RI", "BG", "P"):
        assert tradejolt(enc, x, None, "not a number") is x
    assert next_seed() == state


def test_tradejolt_empty_population():
    x = np.zeros((0, 5))
    got = replay_seeded(lambda: tradejolt("RI", x, FIELD_DISCRETE), lambda seed: ref_trade(
        x, FIELD_DISCRETE, "RI", seed, 1.0, False))
    assert got.dtype == np.int32 and got.shape == (0, 5)


TRADE_STEPS = [
    (4, 1, "Parallel "),
    (0, "X", "Encoding"),
    (2, [[0] * 9] * 3, "trade FieldDR type"),
    (2, np.zeros((4, 9)), "trade FieldDR rows"),
    (2, np.zeros((3, 10)), "trade FieldDR cols"),
]


@pytest.mark.parametrize("bad, key", list(precedence_cases(TRADE_STEPS)))
def test_tradejolt_messages_in_order(bad, key):
    check_refused(tradejolt, ["P", PERM, FIELD_P, 0.5, False], bad, key)


@pytest.mark.parametrize(
    "args, error, drawn",
    [
        pytest.param(["P", np.arange(9), FIELD_P], IndexError, False, id="1-D OldChrom"),
        pytest.param(["BG", np.zeros((3, 4, 2)), None], ValueError, False, id="3-D OldChrom"),
        pytest.param(["P", PERM, np.zeros(9)], IndexError, False, id="1-D FieldDR"),
        pytest.param(["P", PERM, FIELD_P, "half"], ValueError, False, id="Pm float refuses"),
        pytest.param(["P", PERM, FIELD_P, [0.5]], TypeError, False, id="Pm list"),
        # only the row conversion of "RI", after the seed draw, meets a 3-D FieldDR
        pytest.param(["RI", REALS, np.zeros((3, 8, 2))], ValueError, True, id="3-D FieldDR"),
    ],
)
def test_tradejolt_interpreter_errors(args, error, drawn):
    np.random.seed(1)
    untouched = next_seed()
    with pytest.raises(error):
        tradejolt(*args)
    assert next_seed() == (seed_after_one_draw(1) if drawn else untouched)


# ------------------------------------------------------------------- turnjolt

TURN_MODES = [
    pytest.param(None, id="default"),
    pytest.param(0.5, id="half"),
    pytest.param(True, id="True"),
    pytest.param(0, id="zero"),
    pytest.param(NAN, id="NaN"),
]


@pytest.mark.parametrize("parallel", [False, True, None])
@pytest.mark.parametrize("pm", TURN_MODES)
@pytest.mark.parametrize("encoding, x, field", REARRANGE_CASES)
def test_turnjolt_replays(encoding, x, field, pm, parallel):
    before = snapshot([x, field])
    got = replay_seeded(
        lambda: turnjolt(encoding, x, field, pm, parallel, "p5", "p6", "p7"),
        lambda seed: ref_turn(x, field, encoding, seed, 1.0 if pm is None else float(pm), bool(parallel)),
    )
    assert all(same(a, b) for a, b in zip([x, field], before))
    if encoding != "RI":
        assert_rearranged(got, x)


def test_turnjolt_reverses_one_stretch_per_row():
    x = np.tile(np.arange(30), (200, 1))
    np.random.seed(9)
    got = turnjolt("P", x, np.array([[0] * 30, [29] * 30, [1] * 30]))
    lengths = []
    for row in got.tolist():
        changed = [j for j in range(30) if row[j] != j]
        lo, hi = changed[0], changed[-1]
        assert row[lo : hi + 1] == list(range(hi, lo - 1, -1))
        lengths.append(hi - lo + 1)
    assert min(lengths) >= 2 and max(lengths) > 20


@pytest.mark.parametrize("lind", [0, 1])
def test_turnjolt_short_rows_return_the_argument(lind):
    x = np.zeros((3, lind))
    state = next_seed()
    assert turnjolt("RI", x, None, "x") is x
    assert next_seed() == state


TURN_STEPS = [
    (4, "yes", "Parallel"),
    (0, "Q", "Encoding"),
    (2, None, "FieldDR type"),
    (2, np.zeros((1, 9)), "FieldDR rows"),
    (2, np.zeros((3, 1)), "FieldDR cols"),
    (3, "1", "Pm type"),
    (3, 2, "Pm range"),
]


@pytest.mark.parametrize("bad, key", list(precedence_cases(TURN_STEPS)))
def test_turnjolt_messages_in_order(bad, key):
    check_refused(turnjolt, ["P", PERM, FIELD_P, 0.5, False], bad, key)


def test_turnjolt_takes_the_eight_positions_of_the_mutation_frame():
    np.random.seed(3)
    positional = turnjolt("BG", BITS, None, 0.5, True, 1, 2, 3)
    np.random.seed(3)
    named = turnjolt(Encoding="BG", OldChrom=BITS, FieldDR=None, Pm=0.5, Parallel=True)
    assert same(positional, named)
    with pytest.raises(TypeError):
        turnjolt("BG", BITS, None, 0.5, True, 1, 2, 3, 4)
    with pytest.raises(ValueError):
        turnjolt("BG", np.zeros((2, 3, 4)), None)


# ------------------------------------------------------------------- flipjolt

FLIP_CASES = [
    pytest.param(BITS, None, id="default"),
    pytest.param(BITS, 0.3, id="number"),
    pytest.param(BITS, 1, id="one"),
    pytest.param(BITS, False, id="False"),
    pytest.param(BITS, np.float64(0.5), id="float64 scalar"),
    pytest.param(BITS, NAN, id="NaN"),
    pytest.param(BITS, np.linspace(0, 1, 10), id="vector"),
    pytest.param(BITS, np.linspace(0, 1, 20)[::2], id="strided vector"),
    pytest.param(BITS, A([0, 1] * 5, dtype=np.int32), id="int32 vector"),
    pytest.param(BITS, A([NAN, 1.0] * 5), id="NaN entries"),
    pytest.param(BITS.astype(float) + 0.9, 0.5, id="float population"),
    pytest.param(BITS.astype(bool), 0.5, id="bool population"),
    pytest.param(A([[2, -7, I32.min, I32.max]]), 1, id="values beyond bits, extremes"),
    pytest.param(np.zeros((0, 4)), 0.5, id="no rows"),
    pytest.param(np.zeros((3, 0)), 0.5, id="no columns"),
    pytest.param(np.zeros((3, 0)), np.zeros(0), id="no columns, empty vector"),
]


def probabilities(pm, lind):
    if pm is None:
        return [1.0 / lind] * lind
    if isinstance(pm, np.ndarray):
        return np.asarray(pm, dtype=np.float64).tolist()
    return [float(pm)] * lind


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("x, pm", FLIP_CASES)
def test_flipjolt_replays(x, pm, parallel):
    before = snapshot([x, pm])
    got = replay_seeded(
        lambda: flipjolt("BG", x, "ignored", pm, parallel, 5, 6, 7),
        lambda seed: ref_flip(x, probabilities(pm, x.shape[1]), seed, parallel),
    )
    assert all(same(a, b) for a, b in zip([x, pm], before))
    assert got.dtype == np.int32


def test_flipjolt_extremes_wrap_instead_of_overflowing():
    np.random.seed(2)
    got = flipjolt("BG", A([[I32.min, I32.max, 2, -1]]), None, 1)
    assert got.tolist() == [[I32.min + 1, I32.min + 2, -1, 2]]


FLIP_STEPS = [
    (0, "RI", "flip Encoding"),
    (4, 0, "Parallel"),
    (3, -0.1, "Pm range"),
    (3, np.ones((1, 10)), "Pm vector"),
    (3, np.ones(11), "Pm length"),
    (3, np.full(10, 1.5), "Pm entries"),
    (3, [0.5] * 10, "flip Pm type"),
]


@pytest.mark.parametrize("bad, key", list(precedence_cases(FLIP_STEPS)))
def test_flipjolt_messages_in_order(bad, key):
    check_refused(flipjolt, ["BG", BITS, None, 0.5, False], bad, key)


@pytest.mark.parametrize("pm", [np.float32(0.5), np.int64(1), "0.5", {}])
def test_flipjolt_other_scalars_are_refused(pm):
    with raises_msg("flipjolt", "flip Pm type"):
        flipjolt("BG", BITS, None, pm)


def test_flipjolt_interpreter_errors():
    state = next_seed()
    with pytest.raises(ZeroDivisionError, match="^float division$"):
        flipjolt("BG", np.zeros((3, 0)))
    with pytest.raises(IndexError):
        flipjolt("BG", np.zeros(4), None, "bad")  # shape before Pm
    with pytest.raises(ValueError):
        flipjolt("BG", np.zeros((2, 4, 3)), None, 0.5)
    with pytest.raises(ValueError):
        flipjolt("BG", BITS, None, np.array(["a"] * 10))
    assert next_seed() == state


# ------------------------------------------------------------------ orderjolt

# Up to 8 steps a row is scanned for the new value; more steps use a table
# per value of the range, or of the row's values when the range is wide:
# rows of more than 8 genes with MutN 100 reach the tables.
FULL = A([rng.permutation(8) for _ in range(9)])  # 0 .. 7, the full range
FIELD_FULL = A([[0] * 8, [7] * 8, [1] * 8])
FULL12 = A([rng.permutation(12) for _ in range(9)])
FIELD_FULL12 = A([[0] * 12, [11] * 12, [1] * 12])
PARTIAL = A([rng.choice(np.arange(-5, 10), 4, replace=False) for _ in range(12)])  # 4 of -5 .. 9
FIELD_PARTIAL = A([[-5] * 4, [9] * 4, [1] * 4])
PARTIAL10 = A([rng.choice(np.arange(-5, 25), 10, replace=False) for _ in range(12)])  # 10 of -5 .. 24
FIELD_PARTIAL10 = A([[-5] * 10, [24] * 10, [1] * 10])
WIDE = A([rng.choice(10**6, 10, replace=False) - 5 * 10**5 for _ in range(5)])
FIELD_WIDE = A([[-5 * 10**5] * 10, [5 * 10**5 - 1] * 10, [1] * 10])
EXTREMES = A([[I32.min, I32.max, 0, -1], [5, I32.max - 1, I32.min + 2, 7]])
FIELD_EXTREMES = A([[I32.min] * 4, [I32.max] * 4, [1] * 4], dtype=np.int64)
EXTREMES10 = np.hstack([EXTREMES, A([[1, 2, 3, 4, 8, 9], [-7, -6, 100, 101, 102, -2**30]])])

ORDER_CASES = [
    pytest.param(FULL, FIELD_FULL, 0, 7, id="full range"),
    pytest.param(FULL12, FIELD_FULL12, 0, 11, id="full range of 12"),
    pytest.param(PARTIAL, FIELD_PARTIAL, -5, 9, id="part of the range"),
    pytest.param(PARTIAL10, FIELD_PARTIAL10, -5, 24, id="10 of the range"),
    pytest.param(PARTIAL + 10.5, FIELD_PARTIAL + 10.9, 5, 19, id="float values and bounds"),
    pytest.param(np.asfortranarray(PARTIAL.astype(np.int64)), FIELD_PARTIAL, -5, 9, id="Fortran int64"),
    pytest.param(WIDE, FIELD_WIDE, -5 * 10**5, 5 * 10**5 - 1, id="wide range"),
    pytest.param(EXTREMES, FIELD_EXTREMES, I32.min, I32.max, id="int32 extremes"),
    pytest.param(EXTREMES10, FIELD_EXTREMES[:, [0] * 10], I32.min, I32.max, id="int32 extremes, 10 genes"),
    pytest.param(A([[4], [4]]), A([[4], [4], [1]]), 4, 4, id="one-value range"),
    pytest.param(A([[3], [5]]), A([[3], [5], [1]]), 3, 5, id="one gene"),
    pytest.param(np.zeros((0, 3)), FIELD_PARTIAL, -5, 9, id="no rows"),
]


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("pm, mutn", [(None, 1), (1, 1), (0.5, 3), (1, 8), (1, 9), (0.7, 100), (True, True), (0, 2),
                                      (NAN, 1), (1, 2**63), (0.6, 10**30)])
@pytest.mark.parametrize("x, field, lb, ub", ORDER_CASES)
def test_orderjolt_replays(x, field, lb, ub, pm, mutn, parallel):
    before = snapshot([x, field])
    lind = x.shape[1]
    got = replay_seeded(
        lambda: orderjolt("P", x, field, pm, mutn, parallel, "p6", "p7"),
        lambda seed: ref_order(x, lb, ub, seed, 1.0 / lind if pm is None else float(pm), int(mutn), parallel),
    )
    assert all(same(a, b) for a, b in zip([x, field], before))
    assert_permutations(got, lb, ub)


def test_orderjolt_full_range_only_exchanges():
    np.random.seed(8)
    got = orderjolt("P", FULL, FIELD_FULL, 1, 5)
    assert_rearranged(got, FULL)
    assert (got != FULL).any(axis=1).all()


def test_orderjolt_brings_in_new_values_from_the_range():
    x = np.tile(A([0, 1, 2]), (300, 1))
    np.random.seed(6)
    got = orderjolt("P", x, A([[0] * 3, [9] * 3, [1] * 3]), 1, 3)
    assert_permutations(got, 0, 9)
    assert set(np.unique(got)) == set(range(10))


def test_orderjolt_one_value_range_keeps_rows_and_draws_per_step():
    """With Ub == Lb there is no other value: a mutated row stays as it is,
    still drawing its position and offset (no division by zero)."""
    x = A([[4], [4], [4]])
    got = replay_seeded(
        lambda: orderjolt("P", x, A([[4], [4], [1]]), None, 1),
        lambda seed: ref_order(x, 4, 4, seed, 1.0, 1, False),
    )
    assert same(got, x.astype(np.int32))


@pytest.mark.parametrize(
    "x, field",
    [
        pytest.param(A([[1, 2, 3], [1, 3, 3]]), FIELD_FULL[:, :3], id="repeat"),
        pytest.param(A([[1.2, 1.7, 3]]), FIELD_FULL[:, :3], id="repeat after truncation"),
        pytest.param(A([[0, 1, 8]]), FIELD_FULL[:, :3], id="above Ub"),
        pytest.param(A([[-1, 1, 2]]), FIELD_FULL[:, :3], id="below Lb"),
        pytest.param(A([[I32.min, 0, 1]]), A([[-1] * 3, [I32.max] * 3, [1] * 3]), id="below Lb, wide range"),
        pytest.param(A([[0, 1, 2], [3, 4, 9]]), A([[0] * 3, [8] * 3, [1] * 3]), id="above Ub, second row"),
    ],
)
def test_orderjolt_refuses_values_outside_the_range_or_repeated(x, field):
    check_refused(orderjolt, ["P", x, field, "bad Pm", 1, False], {}, "Chromosome")


ORDER_STEPS = [
    (0, "RI", "order Encoding"),
    (5, 1.0, "Parallel "),
    (4, 2.0, "MutN"),
    (2, A([[0] * 8, [6] * 8, [1] * 8]), "Lind"),
    (1, np.vstack([FULL[:-1], [[0] * 8]]), "Chromosome"),
    (3, [0.5], "Pm type"),
    (3, 1.5, "Pm range"),
]


@pytest.mark.parametrize("bad, key", list(precedence_cases(ORDER_STEPS)))
def test_orderjolt_messages_in_order(bad, key):
    check_refused(orderjolt, ["P", FULL, FIELD_FULL, 0.5, 1, False], bad, key)


@pytest.mark.parametrize("mutn", [None, 0, -1, 2.0, np.int64(2), "1", False])
def test_orderjolt_mutn_must_be_a_positive_int(mutn):
    with raises_msg("orderjolt", "MutN"):
        orderjolt("P", FULL, FIELD_FULL, 0.5, mutn)


@pytest.mark.parametrize(
    "args, error",
    [
        pytest.param(["P", np.arange(8), FIELD_FULL], IndexError, id="1-D OldChrom"),
        pytest.param(["P", np.zeros((2, 8, 2)), FIELD_FULL], ValueError, id="3-D OldChrom"),
        pytest.param(["P", FULL, None], TypeError, id="FieldDR None"),
        pytest.param(["P", FULL, np.zeros(3)], IndexError, id="1-D FieldDR"),
        pytest.param(["P", FULL, np.full((3, 8), NAN)], ValueError, id="NaN bound"),
        pytest.param(["P", FULL, np.full((3, 8), 2.0**40)], OverflowError, id="bound beyond 32 bits"),
        pytest.param(["P", np.zeros((3, 0)), FIELD_FULL], ZeroDivisionError, id="Pm None, no columns"),
    ],
)
def test_orderjolt_interpreter_errors(args, error):
    state = next_seed()
    with pytest.raises(error):
        orderjolt(*args)
    assert next_seed() == state


@needs_address_limit
@pytest.mark.parametrize("headroom_mib", [4, 20], ids=["check table", "position table"])
def test_orderjolt_tables_that_do_not_fit_raise_memory_error_before_the_draw(headroom_mib):
    """A range of 8 million values: the permutation check needs 8 MiB, the
    position table of more than 8 steps 32 MiB; under an address-space limit
    either fails with MemoryError and NumPy's generator untouched."""
    proc = run_isolated(
        f"""
        import resource
        import numpy as np
        from vemdar.core.orderjolt import orderjolt

        lind = 2_000_000
        x = np.arange(lind, dtype=np.int32).reshape(1, lind)
        field = np.array([[0], [4 * lind], [1]])
        np.random.seed(3)
        before = np.random.get_state()[1].copy()
        size = next(int(l.split()[1]) * 1024 for l in open("/proc/self/status") if l.startswith("VmSize"))
        limit = size + {headroom_mib} * 2**20
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        try:
            orderjolt("P", x, field, 1.0, 9)
            print("no error")
        except MemoryError:
            print("MemoryError", (np.random.get_state()[1] == before).all())
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.split() == ["MemoryError", "True"]


@pytest.mark.parametrize("movelen, key", [(False, "MoveLen int"), (-2, "MoveLen int"), ([0], "MoveLen list"),
                                          ([1, 2], "MoveLen list"), ([2.0], "MoveLen list"), ([], "MoveLen list"),
                                          ([np.int64(2)], "MoveLen list"), (np.int64(3), "MoveLen"),
                                          (3.0, "MoveLen"), ("3", "MoveLen"), ((3,), "MoveLen")])
def test_slidejolt_movelen_forms(movelen, key):
    with raises_msg("slidejolt", key):
        slidejolt("BG", BITS, None, 1, movelen)


def test_orderjolt_no_columns_with_a_number():
    x = np.zeros((3, 0))
    got = replay_seeded(lambda: orderjolt("P", x, FIELD_FULL, 0.5, 4), lambda seed: ref_order(x, 0, 7, seed, 0.5, 4,
                                                                                              False))
    assert got.shape == (3, 0) and got.dtype == np.int32


# ------------------------------------------------------------ shared behaviour


@pytest.mark.parametrize(
    "func, args",
    [
        pytest.param(slidejolt, ["P", PERM, FIELD_P], id="slidejolt"),
        pytest.param(tradejolt, ["P", PERM, FIELD_P], id="tradejolt"),
        pytest.param(turnjolt, ["P", PERM, FIELD_P], id="turnjolt"),
        pytest.param(flipjolt, ["BG", BITS], id="flipjolt"),
        pytest.param(orderjolt, ["P", PERM, FIELD_P, 1, 2], id="orderjolt"),
    ],
)
def test_per_row_seeding_makes_rows_independent_of_their_neighbours(func, args):
    """Parallel True: row i depends only on the seed, i and the row itself;
    row 0 is the same under both settings."""
    np.random.seed(12)
    whole = func(*args, **{"Parallel": True})
    np.random.seed(12)
    serial = func(*args, **{"Parallel": False})
    assert same(whole[0], serial[0])
    x = args[1]
    changed = x.copy()
    changed[1] = x[2]
    np.random.seed(12)
    other = func(args[0], changed, *args[2:], **{"Parallel": True})
    keep = [i for i in range(len(x)) if i != 1]
    assert same(other[keep], whole[keep])
