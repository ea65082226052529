"""Real-integer mutations and the boundary repair: belljolt, breedjolt,
flatjolt, curvejolt, edgemend.

Every operator is replayed against the C generator through ctypes by a small
reference built on one shared frame (`Frame`: widening, ranges, the FixType
repair, rounding), and after every replayed call the next few rand() values
must equal those that follow the reference's own draws.
"""

import math

import numpy as np
import pytest

from conftest import (CRand, UNIT, bits_equal, c_round, next_seed, raises_error, replay, same, seed_after_one_draw,
                      snapshot, unit)
from gauss_reference import Gauss
from vemdar.core.belljolt import belljolt
from vemdar.core.breedjolt import breedjolt
from vemdar.core.curvejolt import curvejolt
from vemdar.core.edgemend import edgemend
from vemdar.core.flatjolt import flatjolt

crand = CRand()
A = np.array

# ------------------------------------------------------------- the frame


def fmin(a, b):
    if math.isnan(a):
        return b
    if math.isnan(b):
        return a
    return min(a, b)


class Frame:
    """The shared rules of the real-integer routines: widening of discrete
    columns, ranges, the degenerate column, the FixType repair and rounding."""

    def __init__(self, field):
        self.lb = [float(v) for v in field[0].astype(np.float64)]
        self.ub = [float(v) for v in field[1].astype(np.float64)]
        self.vt = [int(v) for v in field[2].astype(np.int32)]
        for j, t in enumerate(self.vt):
            if t == 1:
                self.lb[j] -= 0.499999
                self.ub[j] += 0.499999
        self.range = [abs(u - l) for l, u in zip(self.lb, self.ub)]
        self.lind = len(self.vt)

    def degenerate(self, j):
        return self.range[j] <= 1e-15

    def mid(self, j):
        return (self.lb[j] + self.ub[j]) * 0.5

    def fix(self, j, fix_type, x, r=None):
        lo, hi, r = self.lb[j], self.ub[j], self.range[j] if r is None else r
        if fix_type == 1:
            return lo if x < lo else hi if x > hi else x
        if fix_type == 2:
            if x > hi:
                return lo + math.fmod(x - hi, r)
            if x < lo:
                return hi - math.fmod(lo - x, r)
            return x
        if fix_type == 3:
            if x > hi:
                return hi - math.fmod(x - hi, r)
            if x < lo:
                return lo + math.fmod(lo - x, r)
            return x
        if fix_type == 4 and (x > hi or x < lo):
            return (crand.rand() * r) * UNIT + lo
        return x

    def finish(self, j, v):
        return c_round(v) if self.vt[j] == 1 else v

    def mutate_genes(self, chrom, pm, middle, fix_type, seed, parallel, step, row_start=lambda: None):
        """The gene loop of the Gaussian and the uniform mutation: a unit draw
        per non-degenerate gene; a mutating gene takes step(j, x, c) around
        the centre c; every such gene is then repaired and rounded."""
        out = np.empty(chrom.shape)

        def row(i):
            row_start()
            for j in range(self.lind):
                if self.degenerate(j):
                    v = self.lb[j]
                else:
                    x = v = float(chrom[i, j])
                    if pm[j] > unit():
                        v = step(j, x, self.mid(j) if middle else x)
                    v = self.fix(j, fix_type, v)
                out[i, j] = self.finish(j, v)

        seeded(chrom.shape[0], seed, parallel, row)
        return self.typed(out)

    def typed(self, out):
        return out if 0 in self.vt else out.astype(np.int32)


def seeded(n, seed, per_unit, body):
    """Seeds once (also for n = 0), or with seed + k before unit k."""
    if not per_unit:
        crand.seed(seed)
    for k in range(n):
        if per_unit:
            crand.seed(seed + k)
        body(k)


def pm_row(pm, lind):
    if pm is None:
        return [1.0 / lind] * lind
    if isinstance(pm, np.ndarray):
        return [float(v) for v in pm.astype(np.float64)]
    return [float(pm)] * lind


# ------------------------------------------------------------ references


def ref_bell(chrom, field, pm, sigma3, middle, fix_type, seed, parallel):
    f = Frame(field)
    chrom = np.asarray(chrom, dtype=np.float64)
    pm = pm_row(pm, f.lind)
    sigma3 = False if sigma3 is None else sigma3
    flag = isinstance(sigma3, bool)
    if not flag:
        s3 = [float(v) for v in sigma3] if isinstance(sigma3, np.ndarray) else [float(sigma3)] * f.lind
        sd = [(s + 0.499999) / 3.0 if t == 1 else s / 3.0 for s, t in zip(s3, f.vt)]
    g = [Gauss()]

    def restart():
        if parallel:
            g[0] = Gauss()

    def step(j, x, c):
        if flag:
            s = fmin(abs(f.ub[j] - x), abs(x - f.lb[j])) / 3.0 if sigma3 else (f.ub[j] - f.lb[j]) / 6.0
            return c + s * g[0]()
        return c + sd[j] * g[0]() if sd[j] > 1e-15 else c

    return f.mutate_genes(chrom, pm, middle, fix_type, seed, parallel, step, restart)


def ref_breed(chrom, field, pm, shrink, gradient, fix_type, seed, parallel):
    f = Frame(field)
    chrom = np.asarray(chrom, dtype=np.float64)
    pm = pm_row(pm, f.lind)
    shrink = pm_row(0.5 if shrink is None else shrink, f.lind)
    if gradient is None:
        gradient = 20
    grad = [int(v) for v in gradient.astype(np.int32)] if isinstance(gradient, np.ndarray) else [int(gradient)] * f.lind
    sr = [r * s for r, s in zip(f.range, shrink)]
    out = np.empty(chrom.shape)

    def row(i):
        for j in range(f.lind):
            x = v = float(chrom[i, j])
            if not sr[j] <= 1e-15 and pm[j] > unit():
                total = 0.0
                for k in range(grad[j]):
                    if 1.0 / grad[j] > unit():
                        total += 0.5 ** k
                m = 0.5 ** (grad[j] - 1)
                d = m if m > total else total
                v = x + sr[j] * (-d) if unit() < 0.5 else x + sr[j] * d
            v = f.lb[j] if f.degenerate(j) else f.fix(j, fix_type, v)
            out[i, j] = f.finish(j, v)

    seeded(chrom.shape[0], seed, parallel, row)
    return f.typed(out)


def ref_flat(chrom, field, pm, alpha, middle, fix_type, seed, parallel):
    f = Frame(field)
    chrom = np.asarray(chrom, dtype=np.float64)
    pm = pm_row(pm, f.lind)
    alpha = False if alpha is None else alpha

    def half_width(j, x):
        if isinstance(alpha, bool):
            return fmin(abs(f.ub[j] - x), abs(x - f.lb[j])) if alpha else (f.ub[j] - f.lb[j]) * 0.5
        if isinstance(alpha, np.ndarray):
            a = float(alpha[j])
        else:
            a = float(np.float32(alpha))
        return a + 0.5 if f.vt[j] == 1 else a

    def step(j, x, c):
        a = half_width(j, x)
        return (crand.rand() * (2.0 * a)) * UNIT + (c - a)

    return f.mutate_genes(chrom, pm, middle, fix_type, seed, parallel, step)


def ref_curve(chrom, field, pm, disi, fix_type, seed, parallel):
    f = Frame(field)
    chrom = np.asarray(chrom, dtype=np.float64)
    pm = pm_row(pm, f.lind)
    eta = pm_row(20.0 if disi is None else disi, f.lind)
    out = np.empty(chrom.shape)

    def gene(i, j):
        if f.degenerate(j):
            out[i, j] = f.finish(j, f.lb[j])
            return
        lb, ub, r = f.lb[j], f.ub[j], f.range[j]
        v = f.fix(j, fix_type, float(chrom[i, j]))
        if pm[j] > unit():
            u = unit()
            m = u + u
            e, q = eta[j] + 1.0, 1.0 / (eta[j] + 1.0)
            if u <= 0.5:
                s = math.pow(1.0 - (v - lb) / r, e) * (1.0 - m) + m
                v = v + (math.pow(s, q) - 1.0) * r
            else:
                t = m - 1.0
                s = math.pow(1.0 - (ub - v) / r, e) * t + (1.0 - t)
                v = v + (1.0 - math.pow(s, q)) * r
        out[i, j] = f.finish(j, v)

    if chrom.shape[0] == 1:
        seeded(f.lind, seed, parallel, lambda j: gene(0, j))
    else:
        seeded(chrom.shape[0], seed, parallel, lambda i: [gene(i, j) for j in range(f.lind)])
    return f.typed(out)


def ref_edge(chrom, field, fix_type):
    """Unseeded: continues the C generator from where it stands."""
    f = Frame(field)
    chrom = np.asarray(chrom, dtype=np.float64)
    out = np.empty(chrom.shape)
    for i in range(chrom.shape[0]):
        for j in range(f.lind):
            v = f.lb[j] if f.degenerate(j) else f.fix(j, fix_type, float(chrom[i, j]))
            out[i, j] = f.finish(j, v)
    return f.typed(out)


# ------------------------------------------------------------- test data

# continuous, continuous, discrete, degenerate continuous, discrete lb = ub,
# reversed bounds, varTypes 2 (treated as continuous)
FIELD = A(
    [
        [0.0, -5.0, 1.0, 2.5, 4.0, 5.0, -1.0],
        [10.0, 5.0, 3.0, 2.5, 4.0, 3.0, 1.0],
        [0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 2.0],
    ]
)
DISCRETE = A([[0.0, -3.0, 10.0], [5.0, 3.0, 12.0], [1.0, 1.0, 1.0]])


def population(nind=6, lind=7, seed=0, spread=16.0):
    """Genes inside and outside the bounds, with a few on the bounds."""
    rs = np.random.RandomState(seed)
    chrom = rs.uniform(-spread, spread, (nind, lind))
    chrom[:1, :3] = [0.0, 5.0, 3.0]
    return chrom


def replay_seeded(call, ref, np_seed=1):
    """conftest's replay of call() against ref(seed), with NumPy's generator
    seeded with np_seed first and `seed` the one the call draws from it: both
    results are the same array bit for bit, and the call drew exactly that
    one seed.  Returns the call's result."""
    np.random.seed(np_seed)
    seed = next_seed()
    got, expected = replay(call, lambda: ref(seed))
    assert same(got, expected) and bits_equal(got, expected)
    assert next_seed() == seed_after_one_draw(np_seed)
    return got


PARALLEL = [False, True]
FIX_TYPES = [1, 2, 3, 4]

BELL_CASES = {
    "defaults": dict(pm=None, sigma3=None, middle=None),
    "sigma3 True": dict(pm=0.7, sigma3=True, middle=False),
    "sigma3 True middle": dict(pm=1, sigma3=True, middle=True),
    "sigma3 False middle": dict(pm=0.8, sigma3=False, middle=True),
    "sigma3 number": dict(pm=0.9, sigma3=2.5, middle=False),
    "sigma3 zero": dict(pm=1.0, sigma3=0, middle=True),
    "sigma3 array": dict(pm=A([1, 0.5, 1, 1, 1, 0.2, 1]), sigma3=A([3.0, 0.0, 1.0, 2.0, 0.0, 4.0, 1e-16]), middle=False),
    "pm zero": dict(pm=0.0, sigma3=1.0, middle=False),
}


BREED_CASES = {
    "defaults": dict(pm=None, shrink=None, gradient=None),
    "gradient 1": dict(pm=0.8, shrink=1, gradient=1),
    "gradient 0": dict(pm=0.8, shrink=0.3, gradient=0),
    "arrays": dict(pm=A([1, 1, 1, 1, 1, 0.5, 1]), shrink=A([0.1, 1, 0.5, 0.5, 0.7, 1, 0.2]), gradient=A([4, 1, 0, 3, 2, 6, 20])),
    "zero shrink": dict(pm=1.0, shrink=A([0.0, 0.5, 0.0, 0.5, 0.5, 0.0, 0.5]), gradient=3),
    "float gradient": dict(pm=1.0, shrink=0.9, gradient=A([2.9, 3.1, 1.5, 4.0, 2.0, 1.0, 5.7])),
}


FLAT_CASES = {
    "defaults": dict(pm=None, alpha=None, middle=None),
    "alpha True": dict(pm=0.9, alpha=True, middle=False),
    "alpha False middle": dict(pm=1, alpha=False, middle=True),
    "alpha single precision": dict(pm=0.7, alpha=0.1, middle=False),
    "alpha int": dict(pm=0.7, alpha=3, middle=True),
    "alpha array": dict(pm=A([1, 0.5, 1, 1, 1, 0.2, 1]), alpha=A([0.1, 2, 0, 1, 3, 0.5, 7]), middle=False),
}


CURVE_CASES = {
    "defaults": dict(nind=6, pm=None, disi=None),
    "one row": dict(nind=1, pm=0.9, disi=5),
    "no rows": dict(nind=0, pm=0.9, disi=5),
    "disi zero": dict(nind=5, pm=1.0, disi=0),
    "disi array": dict(nind=4, pm=A([1, 0.5, 1, 1, 1, 0.2, 1]), disi=A([0, 1, 2.5, 20, 100, 3, 1e6])),
}


# Every case of the four mutations: the operator and its reference, the
# population's shape, the arguments between FieldDR and FixType as the
# operator takes them and as the reference takes them, and what follows
# Parallel in the operator's call.
REPLAYS = {
    **{
        f"belljolt {k}": (belljolt, ref_bell, {}, (c["pm"], c["sigma3"], c["middle"]),
                          (c["pm"], c["sigma3"], bool(c["middle"])), ())
        for k, c in BELL_CASES.items()
    },
    **{
        f"breedjolt {k}": (breedjolt, ref_breed, dict(spread=12.0), (c["pm"], c["shrink"], c["gradient"]),
                           (c["pm"], c["shrink"], c["gradient"]), ())
        for k, c in BREED_CASES.items()
    },
    **{
        f"flatjolt {k}": (flatjolt, ref_flat, {}, (c["pm"], c["alpha"], c["middle"]),
                          (c["pm"], c["alpha"], bool(c["middle"])), ())
        for k, c in FLAT_CASES.items()
    },
    **{
        f"curvejolt {k}": (curvejolt, ref_curve, dict(nind=c["nind"]), (c["pm"], c["disi"]), (c["pm"], c["disi"]),
                           ("ignored",))
        for k, c in CURVE_CASES.items()
    },
}


@pytest.mark.parametrize("parallel", PARALLEL)
@pytest.mark.parametrize("fix_type", FIX_TYPES)
@pytest.mark.parametrize("case", REPLAYS)
def test_mutation_replays(case, fix_type, parallel):
    op, ref, shape, args, ref_args, tail = REPLAYS[case]
    chrom = population(**shape)
    inputs = [chrom, FIELD, *args]
    before = snapshot(inputs)
    replay_seeded(
        lambda: op("RI", chrom, FIELD, *args, fix_type, parallel, *tail),
        lambda seed: ref(chrom, FIELD, *ref_args, fix_type, seed, parallel),
    )
    assert all(same(a, b) for a, b in zip(inputs, before))


@pytest.mark.parametrize("parallel", [False, True, None])
@pytest.mark.parametrize("fix_type", FIX_TYPES)
def test_edgemend_replays_without_seeding(fix_type, parallel):
    chrom = population()
    np.random.seed(2)
    numpy_seed = next_seed()
    got, expected = replay(lambda: edgemend("RI", chrom, FIELD, fix_type, parallel),
                           lambda: ref_edge(chrom, FIELD, fix_type))
    assert same(got, expected) and bits_equal(got, expected)
    assert next_seed() == numpy_seed  # nothing drawn from NumPy


def test_edgemend_draws_once_per_repaired_gene_only():
    chrom = A([[1.0, 2.5, -1.0], [0.5, 3.0, 0.0]])
    field = A([[0.0, 0.0, 1.5], [2.0, 2.0, 1.5], [0.0, 0.0, 0.0]])
    crand.seed(77)
    expected = [crand.rand() for _ in range(3)]
    crand.seed(77)
    got = edgemend("RI", chrom, field, 4)
    # 2.5 and 3.0 lie out of [0, 2]; the degenerate column draws nothing
    assert got[0, 1] == (expected[0] * 2.0) * UNIT and got[1, 1] == (expected[1] * 2.0) * UNIT
    assert (got[:, 2] == 1.5).all() and crand.rand() == expected[2]


# --------------------------------------------------------- FixType repair

# Continuous column [0, 2]: every value inside comes back unchanged under
# every FixType (and random repair draws nothing for it).
REPAIR_TABLE = [
    (1, 2.5, 2.0), (1, -1.0, 0.0), (1, 2.1, 2.0), (1, -0.3, 0.0),
    (2, 2.5, 0.5), (2, 3.5, 1.5), (2, 4.0, 0.0), (2, -2.0, 2.0), (2, -2.5, 1.5), (2, -3.5, 0.5),
    (2, 2.1, 0.1), (2, 3.1, 1.1), (2, -2.1, 1.9), (2, -3.1, 0.9), (2, -4.0, 2.0),
    (3, 2.5, 1.5), (3, 3.5, 0.5), (3, 4.0, 2.0), (3, -2.5, 0.5), (3, -3.5, 1.5),
    (3, 2.1, 1.9), (3, 3.1, 0.9), (3, -2.1, 0.1), (3, -3.1, 1.1), (3, -4.0, 0.0),
] + [(t, x, x) for t in FIX_TYPES for x in (0.0, 1.0, 2.0, 0.25, 1.999)]


@pytest.mark.parametrize(
    "fix_type, x, expected", REPAIR_TABLE, ids=[f"fix{t}-{x}" for t, x, _ in REPAIR_TABLE]
)
def test_fixtype_repair_table(fix_type, x, expected):
    field = A([[0.0], [2.0], [0.0]])
    crand.seed(5)
    first = crand.rand()
    crand.seed(5)
    got = edgemend("RI", A([[x]]), field, fix_type)[0, 0]
    assert got == pytest.approx(expected, abs=1e-12)
    assert crand.rand() == first  # no draw for any of these


def test_random_repair_takes_one_draw_inside_the_range():
    field = A([[0.0], [2.0], [0.0]])
    for x in (2.5, -7.0, 1e300, -np.inf):
        crand.seed(9)
        r, after = crand.rand(), crand.rand()
        crand.seed(9)
        got = edgemend("RI", A([[x]]), field, 4)[0, 0]
        assert got == (r * 2.0) * UNIT and 0.0 <= got < 2.0
        assert crand.rand() == after


def test_repair_of_nan_and_infinities():
    field = A([[0.0], [2.0], [0.0]])
    chrom = A([[np.nan], [np.inf], [-np.inf]])
    assert np.isnan(edgemend("RI", chrom, field, 1)[0, 0])
    assert edgemend("RI", chrom, field, 1)[1:, 0].tolist() == [2.0, 0.0]
    for t in (2, 3):
        assert np.isnan(edgemend("RI", chrom, field, t)).all()


@pytest.mark.parametrize(
    "fix_type, x, expected",
    [(t, v, e) for t in FIX_TYPES for v, e in ((2.4, 2), (2.5, 3))]
    + [(1, 5.3, 5), (1, 5.7, 5), (1, -0.7, 0), (2, 7.2, 1), (3, 7.2, 4)],
)
def test_discrete_repair_rounds(fix_type, x, expected):
    got = edgemend("RI", A([[x]]), A([[0.0], [5.0], [1.0]]), fix_type)
    assert got.dtype == np.int32 and got[0, 0] == expected


def test_edgemend_negative_zero_and_reversed_bounds():
    got = edgemend("RI", A([[-0.7, 0.0]]), A([[0.0, 0.0], [5.0, 1.0], [1.0, 0.0]]), 1)
    assert got[0, 0] == 0.0 and math.copysign(1.0, got[0, 0]) == -1.0  # C round of -0.499999
    rev = edgemend("RI", A([[3.5], [4.0], [6.0], [1.0]]), A([[5.0], [3.0], [0.0]]), 1)
    assert rev[:, 0].tolist() == [5.0, 5.0, 3.0, 5.0]  # below lb -> lb, every other -> ub


# ------------------------------------------------- lattice and bound rules

OPERATORS = {
    "belljolt": lambda c, f, t, p: belljolt("RI", c, f, 1.0, 6.0, False, t, p),
    "belljolt bool": lambda c, f, t, p: belljolt("RI", c, f, 1.0, True, True, t, p),
    "breedjolt": lambda c, f, t, p: breedjolt("RI", c, f, 1.0, 1.0, 2, t, p),
    "flatjolt": lambda c, f, t, p: flatjolt("RI", c, f, 1.0, 4.0, False, t, p),
    "curvejolt": lambda c, f, t, p: curvejolt("RI", c, f, 1.0, 0.5, t, p),
    "edgemend": lambda c, f, t, p: edgemend("RI", c, f, t, p),
}


@pytest.mark.parametrize("fix_type", FIX_TYPES)
@pytest.mark.parametrize("name", OPERATORS)
def test_results_lie_on_the_lattice_within_bounds(name, fix_type):
    rs = np.random.RandomState(4)
    lb = rs.randint(-20, 20, 12).astype(float)
    ub = lb + rs.randint(0, 8, 12)
    vt = np.tile([0.0, 1.0], 6)
    lb[::4] += 0.25  # fractional continuous bounds
    field = np.vstack([lb, ub, vt])
    chrom = rs.uniform(-60, 60, (40, 12))
    np.random.seed(3)
    got = OPERATORS[name](chrom, field, fix_type, True)
    disc = got[:, 1::2]
    assert (disc == np.round(disc)).all()
    assert (disc >= lb[1::2]).all() and (disc <= ub[1::2]).all()
    cont = got[:, ::2]
    tol = 1e-9 * (1 + np.abs(ub[::2]))
    assert (cont >= lb[::2] - tol).all() and (cont <= ub[::2] + tol).all()
    lb, ub = np.floor(lb), np.floor(ub)
    np.random.seed(3)
    ints = OPERATORS[name](chrom, np.vstack([lb, ub, np.ones(12)]), fix_type, True)
    assert ints.dtype == np.int32 and ((ints >= lb) & (ints <= ub)).all()


@pytest.mark.parametrize("name", OPERATORS)
def test_every_value_of_a_discrete_column_is_reached(name):
    field = A([[3.0], [7.0], [1.0]])
    chrom = np.full((3000, 1), 5.0)
    np.random.seed(8)
    assert set(OPERATORS[name](chrom, field, 4, False).ravel().tolist()) == (
        {5} if name == "edgemend" else {3, 4, 5, 6, 7}
    )


@pytest.mark.parametrize("name", [n for n in OPERATORS if n != "edgemend"])
def test_equal_bounds(name):
    """A continuous column with lb = ub is copied as lb; a discrete one with
    lb = ub is not degenerate and always yields lb."""
    field = A([[1.5, 3.0], [1.5, 3.0], [0.0, 1.0]])
    np.random.seed(1)
    got = OPERATORS[name](np.full((50, 2), 9.0), field, 4, False)
    assert (got[:, 0] == 1.5).all() and (got[:, 1] == 3.0).all()


def test_parallel_rows_are_independent():
    """Per-row seeding: row i equals row 0 of a one-row call seeded with
    seed + i, and changing row 0 leaves row 1 alone."""
    chrom = population(nind=4)
    for name in ("belljolt", "breedjolt", "flatjolt"):
        np.random.seed(12)
        seed = next_seed()
        whole = OPERATORS[name](chrom, FIELD, 4, True)
        moved = chrom.copy()
        moved[0] += 100.0
        np.random.seed(12)
        assert (OPERATORS[name](moved, FIELD, 4, True)[1:] == whole[1:]).all()
        ref = {"belljolt": lambda s, r: ref_bell(r, FIELD, 1.0, 6.0, False, 4, s, True),
               "breedjolt": lambda s, r: ref_breed(r, FIELD, 1.0, 1.0, 2, 4, s, True),
               "flatjolt": lambda s, r: ref_flat(r, FIELD, 1.0, 4.0, False, 4, s, True)}[name]
        for i in range(4):
            assert bits_equal(whole[i:i + 1], ref(seed + i, chrom[i:i + 1]))


def test_curvejolt_one_row_seeds_per_gene():
    chrom = population(nind=2)
    np.random.seed(6)
    seed = next_seed()
    single = curvejolt("RI", chrom[:1], FIELD, 1.0, 3, 1, True)
    for j in range(FIELD.shape[1]):
        one = ref_curve(chrom[:1, j:j + 1], FIELD[:, j:j + 1], 1.0, 3, 1, seed + j, False)
        assert bits_equal(single[:, j:j + 1], one.astype(np.float64))
    np.random.seed(6)
    pair = curvejolt("RI", chrom, FIELD, 1.0, 3, 1, True)
    np.random.seed(6)
    assert (curvejolt("RI", chrom[:1], FIELD, 1.0, 3, 1, False) == pair[:1]).all()


# ---------------------------------------------------------- distributions


def test_gaussian_steps_are_standard_normal():
    stats = pytest.importorskip("scipy.stats")
    field = np.vstack([np.full(100, -1e6), np.full(100, 1e6), np.zeros(100)])
    np.random.seed(21)
    steps = belljolt("RI", np.zeros((200, 100)), field, 1.0, 3.0).ravel()  # sd = 1
    assert abs(steps.mean()) < 0.03 and abs(steps.std() - 1.0) < 0.03
    assert stats.kstest(steps, "norm").pvalue > 1e-3
    np.random.seed(22)
    wide = belljolt("RI", np.zeros((200, 100)), field, 1.0, 30.0).ravel()
    assert stats.kstest(wide / 10.0, "norm").pvalue > 1e-3


def test_polynomial_steps_follow_the_polynomial_distribution():
    stats = pytest.importorskip("scipy.stats")
    eta = 20.0
    field = np.vstack([np.full(100, -1.0), np.full(100, 1.0), np.zeros(100)])
    np.random.seed(23)
    delta = curvejolt("RI", np.zeros((200, 100)), field, 1.0, eta).ravel() / 2.0

    def cdf(d):
        d = np.asarray(d)
        return np.where(d < 0, 0.5 * (1 + d) ** (eta + 1), 1 - 0.5 * (1 - d) ** (eta + 1))

    assert stats.kstest(delta, cdf).pvalue > 1e-3
    assert (np.abs(delta) <= 0.5).all()


def test_uniform_steps_are_uniform():
    stats = pytest.importorskip("scipy.stats")
    field = np.vstack([np.full(100, -10.0), np.full(100, 10.0), np.zeros(100)])
    np.random.seed(24)
    x = flatjolt("RI", np.zeros((200, 100)), field, 1.0, 2.0).ravel()  # [-2, 2)
    assert stats.kstest(x, stats.uniform(-2.0, 4.0).cdf).pvalue > 1e-3


# ------------------------------------------------------------ mended faults


@pytest.mark.parametrize("op", ["belljolt", "flatjolt"])
def test_middle_centres_on_the_midpoint(op):
    field = A([[10.0], [20.0], [0.0]])
    chrom = np.full((2000, 1), 11.0)
    np.random.seed(30)
    if op == "belljolt":
        got = belljolt("RI", chrom, field, 1.0, 3.0, True, 1)
    else:
        got = flatjolt("RI", chrom, field, 1.0, False, True, 1)
    assert abs(got.mean() - 15.0) < 0.2
    assert (got == 10.0).mean() < 0.01  # not repaired onto the bound


def test_breedjolt_zero_shrink_keeps_the_gene():
    field = A([[0.0, 0.0], [10.0, 10.0], [0.0, 1.0]])
    chrom = A([[3.3, 7.0], [6.6, 2.0], [12.0, -4.0]])
    np.random.seed(31)
    got = breedjolt("RI", chrom, field, 1.0, 0.0, 20, 1)
    assert got.tolist() == [[3.3, 7.0], [6.6, 2.0], [10.0, 0.0]]  # in-range genes kept, others repaired


def test_breedjolt_repairs_over_the_whole_column():
    """With a small shrink, random repair still reaches the whole column and
    cyclic repair wraps with the column's own period."""
    field = A([[0.0], [10.0], [0.0]])
    np.random.seed(32)
    got = breedjolt("RI", np.full((4000, 1), 20.0), field, 0.0, 0.1, 20, 4)
    assert got.max() > 9.0 and got.min() < 1.0
    got = breedjolt("RI", A([[13.0], [-2.0]]), field, 0.0, 0.1, 20, 2)
    assert got[:, 0].tolist() == pytest.approx([3.0, 8.0])


@pytest.mark.parametrize(
    "gradient, error",
    [
        pytest.param(2**31, OverflowError, id="scalar 2^31"),
        pytest.param(2**64, OverflowError, id="scalar 2^64"),
        pytest.param(A([1, 2**31, 3]), OverflowError, id="int64 array"),
        pytest.param(A([1.0, 3e9, 3.0]), OverflowError, id="float array"),
        pytest.param(A([1.0, np.inf, 3.0]), OverflowError, id="inf"),
        pytest.param(A([1, -(2**32) + 5, 3]), RuntimeError, id="wraps to positive"),
        pytest.param(A([1, -(2**32), 3]), RuntimeError, id="wraps to zero"),
    ],
)
def test_breedjolt_refuses_gradients_beyond_32_bits(gradient, error):
    np.random.seed(33)
    before = next_seed()
    with pytest.raises(error):
        breedjolt("RI", np.zeros((2, 3)), np.zeros((3, 3)), 0.5, 0.5, gradient)
    assert next_seed() == before


def test_breedjolt_accepts_the_largest_32_bit_gradient():
    np.random.seed(34)
    got = breedjolt("RI", np.zeros((2, 3)), A([[0.0] * 3, [1.0] * 3, [0.0] * 3]), 0.0, 0.5, A([1, 2**31 - 1, 2.0**31 - 0.5]))
    assert got.tolist() == [[0.0] * 3] * 2


def _uniform_state(seed):
    """NumPy's global generator set so that the next randint(2, 2^31 - 1) is
    `seed`: the next 32-bit output of MT19937 is the tempering of key[0]."""

    def untemper(y):
        y ^= y >> 18
        y ^= (y << 15) & 0xEFC60000
        r = y
        for _ in range(5):
            r = y ^ ((r << 7) & 0x9D2C5680)
        y = r & 0xFFFFFFFF
        r = y
        for _ in range(3):
            r = y ^ (r >> 11)
        return r & 0xFFFFFFFF

    key = np.random.RandomState(0).get_state()[1].copy()
    key[0] = untemper(seed - 2)
    np.random.set_state(("MT19937", key, 0, 0, 0.0))
    assert next_seed() == seed


def test_gaussian_number_of_a_zero_draw_stays_finite():
    """After srand(820177) the 1582nd rand() is 0.  With Pm 1 every gene
    takes its test draw and every even gene a new pair, so that zero is the
    U draw of gene 790: it is taken as 2^-31 and the number stays finite
    (cyclic repair would turn an infinite one into NaN)."""
    seed, position = 820177, 1581
    crand.seed(seed)
    draws = [crand.rand() for _ in range(position + 2)]
    assert draws[position] == 0
    lind = 800
    field = np.vstack([np.zeros(lind), np.full(lind, 1.0), np.zeros(lind)])
    _uniform_state(seed)
    got = belljolt("RI", np.full((1, lind), 0.5), field, 1.0, 0.3, False, 2)
    assert np.isfinite(got).all()
    z = math.sqrt(math.log(UNIT) * -2.0) * math.sin(draws[position + 1] * UNIT * 6.28318531)
    f = Frame(field)
    assert got[0, 790] == f.fix(790, 2, 0.5 + 0.1 * z)
    _uniform_state(seed)
    assert bits_equal(got, ref_bell(np.full((1, lind), 0.5), field, 1.0, 0.3, False, 2, seed, False))


OLDCHROM_DIMS = {
    "belljolt": lambda c: belljolt("RI", c, np.zeros((3, 3))),
    "breedjolt": lambda c: breedjolt("RI", c, np.zeros((3, 3))),
    "curvejolt": lambda c: curvejolt("RI", c, np.zeros((3, 3))),
    "edgemend": lambda c: edgemend("RI", c, np.zeros((3, 3))),
}


@pytest.mark.parametrize("name", OLDCHROM_DIMS)
@pytest.mark.parametrize(
    "chrom, error",
    [
        pytest.param(np.zeros(3), IndexError, id="1-D"),
        pytest.param(np.array(1.0), IndexError, id="0-D"),
        pytest.param(np.zeros((2, 3, 2)), ValueError, id="3-D"),
        pytest.param(np.zeros((2, 3, 1)), ValueError, id="3-D one element deep"),
    ],
)
def test_oldchrom_must_be_two_dimensional(name, chrom, error):
    np.random.seed(35)
    before = next_seed()
    with pytest.raises(error):
        OLDCHROM_DIMS[name](chrom)
    assert next_seed() == before


@pytest.mark.parametrize("chrom", [np.zeros(3), np.zeros((2, 3, 1))], ids=["1-D", "3-D"])
def test_flatjolt_unpacks_the_shape(chrom):
    with pytest.raises(ValueError):
        flatjolt("RI", chrom, np.zeros((3, 3)))


# ---------------------------------------------------------------- messages

TEXT = {
    "Encoding": "Encoding must be RI. (染色体编码必须是实整数值编码。)",
    "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    "FixType": "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)",
    "FieldArray": "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)",
    "FieldNdarray": "FieldDR must be a Numpy ndarray in '{op}'. (译码矩阵FieldDR必须是numpy的array类型。)",
    "Rows": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)",
    "RowsFlat": "FieldDR must be a matrix with 3 rows. (区域描述器FieldDR必须有3行。)",
    "Cols": "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群的列数。)",
    "ColsChrom": "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群染色体矩阵的列数。)",
    "ColsFlat": "FieldDR and OldChrom disagree. (区域描述器FieldDR的列数必须等于旧种群的列数。)",
    "PmRange": "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)",
    "PmVector": "Pm must be a vector if Pm is an Numpy ndarray. (当Pm是Numpy ndarray类型时，Pm必须是一个一维数组。)",
    "PmLength": "Pm must be a vector which length is equal the length of chromosome. "
    "(当Pm是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "PmElements": "Every element in Pm must be in [0, 1] if Pm is an array. (各变异概率Pm必须在[0, 1]之间。)",
    "PmType": "The type of Pm must be int, float or Numpy ndarray. (变异概率Pm必须是float, int或者Numpy ndarray类型。)",
    "Sigma3Scalar": "Sigma3 must not be smaller than 0 when it is a scalar. (当输入参数Sigma3是个标量时，它必须不小于0。)",
    "Sigma3Illegal": "Sigma3 illegal. (输入参数Sigma3不合法，详见belljolt帮助文档。)",
    "Sigma3Elements": "All elements of Sigma3 must not be smaller than 0 when it is a array. "
    "(当输入参数Sigma3是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)",
    "MutShrinkRange": "MutShrink must be in [0, 1]. (当输入参数MutShrink为一个数时，它必须在[0, 1]之间。)",
    "MutShrinkVector": "MutShrink must be a vector if MutShrink is an Numpy ndarray. "
    "(当MutShrink是Numpy ndarray类型时，MutShrink必须是一个一维数组。)",
    "MutShrinkLength": "MutShrink must be a vector which length is equal the length of chromosome. "
    "(当MutShrink是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "MutShrinkElements": "Every element of MutShrink must be or bigger than 0 if MutShrink is an array. "
    "(当输入参数MutShrink是一个Numpy ndarray一维数组时，它的各个元素必须在[0, 1]之间。)",
    "MutShrinkType": "The type of MutShrink must be int, float or Numpy ndarray. "
    "(输入参数MutShrink必须是float, int或者Numpy ndarray类型。)",
    "GradientNumber": "Gradient must be or bigger than 0. (当输入参数Gradient为一个数时，它必须不小于0。)",
    "GradientVector": "Gradient must be a vector if Gradient is an Numpy ndarray. "
    "(当Gradient是Numpy ndarray类型时，Gradient必须是一个一维数组。)",
    "GradientLength": "Gradient must be a vector which length is equal the length of chromosome. "
    "(当Gradient是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "GradientElements": "Every element of Gradient must be or bigger than 0 if Gradient is an array. "
    "(当输入参数Gradient是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
    "GradientType": "The type of Gradient must be int or Numpy ndarray. (输入参数Gradient必须是int或者Numpy ndarray类型。)",
    "Middle": "Middle must be None, True or False. (传入参数Middle必须是None,True或者False。)",
    "AlphaScalar": "Alpha must not be smaller than 0 when it is a scalar. (当输入参数Alpha是个标量时，它必须不小于0。)",
    "AlphaIllegal": "Alpha illegal. (输入参数Alpha不合法，详见flatjolt帮助文档。)",
    "AlphaElements": "All elements of Alpha must not be smaller than 0 when it is a array. "
    "(当输入参数Alpha是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)",
    "DisINumber": "DisI must be or bigger than 0. (当输入参数DisI为一个数时，它必须不小于0。)",
    "DisIVector": "DisI must be a vector if DisI is an Numpy ndarray. (当DisI是Numpy ndarray类型时，DisI必须是一个一维数组。)",
    "DisILength": "DisI must be a vector which length is equal the length of chromosome. "
    "(当DisI是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "DisIElements": "Every element of DisI must be or bigger than 0 if DisI is an array. "
    "(当输入参数DisI是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
    "DisIType": "The type of DisI must be int, float or Numpy ndarray. (输入参数DisI必须是float, int或者Numpy ndarray类型。)",
}

FUNCS = {"belljolt": belljolt, "breedjolt": breedjolt, "flatjolt": flatjolt, "curvejolt": curvejolt, "edgemend": edgemend}
C = np.zeros((2, 3))
F3 = np.zeros((3, 3))

# (operator, keyword arguments over a working call, message); each row's
# other arguments are bad too where a later check would catch them, so the
# row also proves the precedence.
MESSAGES = [
    # belljolt: Encoding, Parallel, FixType, FieldDR, shape, Pm, Sigma3
    ("belljolt", dict(Encoding="BG", FieldDR=[1], Parallel=1), "Encoding"),
    ("belljolt", dict(Encoding=None), "Encoding"),
    ("belljolt", dict(Parallel=1, FixType=0), "Parallel"),
    ("belljolt", dict(Parallel=np.bool_(True)), "Parallel"),
    ("belljolt", dict(FixType=0, FieldDR=[1]), "FixType"),
    ("belljolt", dict(FixType=False), "FixType"),
    ("belljolt", dict(FixType=2.0), "FixType"),
    ("belljolt", dict(FixType=np.int64(2)), "FixType"),
    ("belljolt", dict(FixType=5), "FixType"),
    ("belljolt", dict(FixType=2**70), "FixType"),
    ("belljolt", dict(FieldDR=[[0, 1]], OldChrom=[1]), "FieldArray"),
    ("belljolt", dict(FieldDR=np.zeros((4, 3)), Pm=5), "Rows"),
    ("belljolt", dict(FieldDR=np.zeros((3, 4)), Pm=5), "Cols"),
    ("belljolt", dict(Pm=1.5, Sigma3=-1), "PmRange"),
    ("belljolt", dict(Pm=-0.1), "PmRange"),
    ("belljolt", dict(Pm=np.zeros((1, 3))), "PmVector"),
    ("belljolt", dict(Pm=np.array(0.2)), "PmVector"),
    ("belljolt", dict(Pm=np.zeros(4)), "PmLength"),
    ("belljolt", dict(Pm=np.array([0.2, 1.0000001, 0.5])), "PmElements"),
    ("belljolt", dict(Pm=np.array([0.2, -1e-300, 0.5])), "PmElements"),
    ("belljolt", dict(Pm=[0.1, 0.1, 0.1]), "PmType"),
    ("belljolt", dict(Pm=np.int64(1)), "PmType"),
    ("belljolt", dict(Pm=np.float32(0.2)), "PmType"),
    ("belljolt", dict(Sigma3=-1), "Sigma3Scalar"),
    ("belljolt", dict(Sigma3=[1.0]), "Sigma3Illegal"),
    ("belljolt", dict(Sigma3="1"), "Sigma3Illegal"),
    ("belljolt", dict(Sigma3=np.float32(1)), "Sigma3Illegal"),
    ("belljolt", dict(Sigma3=np.ones(4)), "Sigma3Illegal"),
    ("belljolt", dict(Sigma3=np.ones((1, 3))), "Sigma3Illegal"),
    ("belljolt", dict(Sigma3=np.array([1.0, -1, 1])), "Sigma3Elements"),
    # breedjolt: Encoding, FieldDR, Parallel, shape, Pm, MutShrink, Gradient, FixType
    ("breedjolt", dict(Encoding="P", FieldDR=[1]), "Encoding"),
    ("breedjolt", dict(FieldDR=[1], Parallel=1), "FieldNdarray"),
    ("breedjolt", dict(Parallel=0, FieldDR=np.zeros((4, 3))), "Parallel"),
    ("breedjolt", dict(FieldDR=np.zeros((4, 3)), Pm=2), "Rows"),
    ("breedjolt", dict(FieldDR=np.zeros((3, 2)), Pm=2), "ColsChrom"),
    ("breedjolt", dict(Pm=2, MutShrink=2), "PmRange"),
    ("breedjolt", dict(MutShrink=1.5, Gradient=-1), "MutShrinkRange"),
    ("breedjolt", dict(MutShrink=np.ones((3, 1))), "MutShrinkVector"),
    ("breedjolt", dict(MutShrink=np.ones(2)), "MutShrinkLength"),
    ("breedjolt", dict(MutShrink=np.array([0.5, 1.5, 0.5])), "MutShrinkElements"),
    ("breedjolt", dict(MutShrink="0.5"), "MutShrinkType"),
    ("breedjolt", dict(Gradient=-1, FixType=9), "GradientNumber"),
    ("breedjolt", dict(Gradient=np.ones((3, 1))), "GradientVector"),
    ("breedjolt", dict(Gradient=np.ones(4)), "GradientLength"),
    ("breedjolt", dict(Gradient=np.array([2, -1, 3])), "GradientElements"),
    ("breedjolt", dict(Gradient=np.array([2, np.nan, 3])), "GradientElements"),
    ("breedjolt", dict(Gradient=20.0), "GradientType"),
    ("breedjolt", dict(Gradient=np.int64(20)), "GradientType"),
    ("breedjolt", dict(FixType=0), "FixType"),
    # flatjolt: Encoding, Parallel, FixType, FieldDR, shape, Pm, Middle, Alpha
    ("flatjolt", dict(Encoding="BG", Parallel=1), "Encoding"),
    ("flatjolt", dict(Parallel=1, FixType=0), "Parallel"),
    ("flatjolt", dict(FixType=2.0, FieldDR=[1]), "FixType"),
    ("flatjolt", dict(FieldDR=[1]), "FieldArray"),
    ("flatjolt", dict(FieldDR=np.zeros((4, 3)), Pm=-1), "RowsFlat"),
    ("flatjolt", dict(FieldDR=np.zeros((3, 5)), Pm=-1), "ColsFlat"),
    ("flatjolt", dict(Pm="x", Middle=1), "PmType"),
    ("flatjolt", dict(Middle=1, Alpha=-1), "Middle"),
    ("flatjolt", dict(Middle=np.bool_(True)), "Middle"),
    ("flatjolt", dict(Alpha=-0.5), "AlphaScalar"),
    ("flatjolt", dict(Alpha=np.ones(2)), "AlphaIllegal"),
    ("flatjolt", dict(Alpha=(1, 2, 3)), "AlphaIllegal"),
    ("flatjolt", dict(Alpha=np.array([1, -1, 1])), "AlphaElements"),
    # curvejolt: Encoding, Parallel, FieldDR, shape, Pm, DisI, FixType
    ("curvejolt", dict(Encoding="BG", Parallel=1), "Encoding"),
    ("curvejolt", dict(Parallel=1, FieldDR=[1]), "Parallel"),
    ("curvejolt", dict(FieldDR=[1]), "FieldNdarray"),
    ("curvejolt", dict(FieldDR=np.zeros((4, 3)), Pm="x"), "Rows"),
    ("curvejolt", dict(FieldDR=np.zeros((3, 4)), Pm="x"), "ColsChrom"),
    ("curvejolt", dict(Pm=np.ones(5), DisI=-1), "PmLength"),
    ("curvejolt", dict(DisI=-1, FixType=0), "DisINumber"),
    ("curvejolt", dict(DisI=np.ones((3, 3))), "DisIVector"),
    ("curvejolt", dict(DisI=np.ones(2)), "DisILength"),
    ("curvejolt", dict(DisI=np.array([1, -1, 1])), "DisIElements"),
    ("curvejolt", dict(DisI=np.float32(2)), "DisIType"),
    ("curvejolt", dict(FixType=False), "FixType"),
    # edgemend: Parallel, Encoding, shape, FixType
    ("edgemend", dict(Parallel=1, Encoding="BG"), "Parallel"),
    ("edgemend", dict(Encoding="BG", FieldDR=[1]), "Encoding"),
    ("edgemend", dict(FieldDR=np.zeros((4, 3)), FixType=0), "Rows"),
    ("edgemend", dict(FieldDR=np.zeros((3, 2)), FixType=0), "Cols"),
    ("edgemend", dict(FixType="1"), "FixType"),
]


@pytest.mark.filterwarnings("ignore:invalid value encountered in cast")
@pytest.mark.parametrize("op, kwargs, key", MESSAGES, ids=[f"{o}-{k}-{i}" for i, (o, _, k) in enumerate(MESSAGES)])
def test_messages_in_check_order(op, kwargs, key):
    args = dict(Encoding="RI", OldChrom=C.copy(), FieldDR=F3.copy())
    args.update(kwargs)
    before = snapshot(list(args.values()))
    np.random.seed(40)
    seed = next_seed()
    text = TEXT[key].format(op=op)
    with raises_error(op, text):
        FUNCS[op](**args)
    assert next_seed() == seed
    assert all(same(a, b) for a, b in zip(args.values(), before))


@pytest.mark.parametrize(
    "call, error",
    [
        pytest.param(lambda: belljolt("RI", [[1.0]], F3), AttributeError, id="belljolt list OldChrom"),
        pytest.param(lambda: belljolt("RI", C, np.zeros(3)), ValueError, id="belljolt 1-D FieldDR"),
        pytest.param(lambda: belljolt("RI", np.zeros((2, 0)), np.zeros((3, 0))), ZeroDivisionError, id="belljolt Pm None Lind 0"),
        pytest.param(lambda: breedjolt("RI", np.zeros((2, 0)), np.zeros((3, 0))), ZeroDivisionError, id="breedjolt Pm None Lind 0"),
        pytest.param(lambda: flatjolt("RI", np.zeros((2, 0)), np.zeros((3, 0))), ZeroDivisionError, id="flatjolt Pm None Lind 0"),
        pytest.param(lambda: curvejolt("RI", np.zeros((2, 0)), np.zeros((3, 0))), ZeroDivisionError, id="curvejolt Pm None Lind 0"),
        pytest.param(lambda: edgemend("RI", np.zeros((2, 0)), np.zeros((3, 0))), IndexError, id="edgemend Lind 0"),
        pytest.param(lambda: edgemend("RI", C, [[1.0] * 3] * 3), AttributeError, id="edgemend list FieldDR"),
        pytest.param(lambda: edgemend("RI", C, np.zeros((3, 3, 1))), ValueError, id="edgemend 3-D FieldDR"),
        pytest.param(lambda: belljolt("RI", C, F3, 0.5, False, "x"), TypeError, id="belljolt str Middle"),
        pytest.param(lambda: belljolt("RI", C, F3, 0.5, False, 2**40), OverflowError, id="belljolt huge Middle"),
        pytest.param(lambda: belljolt("RI", C, F3, 0.5, 10**400), OverflowError, id="belljolt huge Sigma3"),
        pytest.param(lambda: belljolt("RI", C), TypeError, id="binding"),
        pytest.param(lambda: belljolt("RI", C, F3, Sigma=1), TypeError, id="keyword"),
        pytest.param(lambda: curvejolt("RI", C, F3, 0.5, 20, 1, False, None, 9), TypeError, id="nine positionals"),
    ],
)
def test_interpreter_errors(call, error):
    with pytest.raises(error):
        call()


def test_zero_division_text():
    with pytest.raises(ZeroDivisionError, match="^float division$"):
        belljolt("RI", np.zeros((2, 0)), np.zeros((3, 0)))


def test_seed_drawn_before_the_rows_of_fielddr():
    """A FieldDR whose rows do not convert fails after the one seed draw;
    a Middle without an int conversion too."""
    after_one = seed_after_one_draw(41)
    bad = np.array([[0, 0, 0], [1, 1, 1], ["a", "b", "c"]], dtype=object)
    for call in (lambda: belljolt("RI", C, bad, 0.5), lambda: belljolt("RI", C, F3, 0.5, False, "x")):
        np.random.seed(41)
        with pytest.raises((ValueError, TypeError)):
            call()
        assert next_seed() == after_one


# ------------------------------------------------- defaults, types, forms


@pytest.mark.parametrize(
    "op, short, explicit",
    [
        ("belljolt", (), (None, None, None, None, None)),
        ("belljolt", (), (np.full(7, 1 / 7), False, False, 1, False)),
        ("breedjolt", (), (None, None, None, None, None)),
        ("breedjolt", (), (1 / 7, 0.5, 20, 1, False)),
        ("flatjolt", (), (None, None, None, None, None)),
        ("flatjolt", (), (np.full(7, 1 / 7), False, False, 1, False)),
        ("curvejolt", (), (None, None, None, None, None)),
        ("curvejolt", (), (1 / 7, 20.0, 1, False, "ignored")),
        ("curvejolt", (None, True), (None, 1.0)),
        ("belljolt", (0.3,), (np.full(7, 0.3),)),
        ("belljolt", (True,), (1.0,)),
        ("flatjolt", (None, 3), (None, 3.0)),
        ("breedjolt", (None, None, True), (None, None, np.ones(7, dtype=np.int32))),
        ("breedjolt", (None, None, np.array([2.9, 3.1, 1, 1, 1, 1, 1])), (None, None, np.array([2, 3, 1, 1, 1, 1, 1]))),
    ],
)
def test_defaults_and_equivalent_forms(op, short, explicit):
    chrom = population()
    np.random.seed(50)
    a = FUNCS[op]("RI", chrom, FIELD, *short)
    np.random.seed(50)
    b = FUNCS[op]("RI", chrom, FIELD, *explicit)
    assert bits_equal(a, b)


@pytest.mark.parametrize("op", ["belljolt", "breedjolt", "flatjolt", "curvejolt", "edgemend"])
def test_inputs_of_other_layouts_and_types(op):
    chrom = population()
    kinds = [
        chrom.astype(np.int64),
        np.asfortranarray(chrom),
        np.hstack([chrom, chrom])[:, ::2],
        chrom.astype(">f8"),
    ]
    for variant in kinds:
        crand.seed(3)
        np.random.seed(51)
        want = FUNCS[op]("RI", np.ascontiguousarray(variant, dtype=np.float64), FIELD, *([4] if op == "edgemend" else []))
        crand.seed(3)
        np.random.seed(51)
        got = FUNCS[op]("RI", variant, FIELD, *([4] if op == "edgemend" else []))
        assert bits_equal(got, want)
    crand.seed(3)
    np.random.seed(51)
    want = FUNCS[op]("RI", chrom, FIELD)
    crand.seed(3)
    np.random.seed(51)
    assert bits_equal(FUNCS[op]("RI", chrom, np.asfortranarray(FIELD).astype(np.float32).astype(np.float64)), want)


@pytest.mark.parametrize("op", ["belljolt", "breedjolt", "flatjolt", "curvejolt", "edgemend"])
def test_result_types_and_empty_shapes(op):
    args = [] if op == "edgemend" else [0.5]
    assert FUNCS[op]("RI", population(), FIELD, *args).dtype == np.float64
    ints = FUNCS[op]("RI", population(lind=3), DISCRETE, *args)
    assert ints.dtype == np.int32 and ints.shape == (6, 3)
    odd = FUNCS[op]("RI", population(lind=3), A([[0.0] * 3, [5.0] * 3, [1.0, 2.0, 1.0]]), *args)
    assert odd.dtype == np.int32  # varTypes 2 is neither widened nor rounded, but not continuous
    np.random.seed(52)
    before = next_seed()
    empty = FUNCS[op]("RI", np.zeros((0, 7)), FIELD, *args)
    assert empty.shape == (0, 7) and empty.dtype == np.float64
    assert (next_seed() == before) == (op == "edgemend")
    if op != "edgemend":
        none = FUNCS[op]("RI", np.zeros((4, 0)), np.zeros((3, 0)), 0.5)
        assert none.shape == (4, 0) and none.dtype == np.int32


def test_exactly_one_numpy_draw_per_call():
    for op in ("belljolt", "breedjolt", "flatjolt", "curvejolt"):
        np.random.seed(53)
        FUNCS[op]("RI", population(), FIELD)
        assert next_seed() == seed_after_one_draw(53)


def test_pm_zero_only_repairs_and_rounds():
    chrom = population()
    for op in ("belljolt", "breedjolt", "flatjolt", "curvejolt"):
        for fix_type in (1, 2, 3):
            np.random.seed(54)
            got = FUNCS[op]("RI", chrom, FIELD, 0.0, *([None] * (2 if op != "curvejolt" else 1)), fix_type)
            crand.seed(1)
            assert bits_equal(got, ref_edge(chrom, FIELD, fix_type))


def test_nan_probability_and_genes_pass_through():
    chrom = population()
    chrom[2, 0] = np.nan
    pm = np.full(7, np.nan)
    for op in ("belljolt", "breedjolt", "flatjolt", "curvejolt"):
        np.random.seed(55)
        got = FUNCS[op]("RI", chrom, FIELD, pm)
        crand.seed(1)
        assert bits_equal(got, ref_edge(chrom, FIELD, 1))
        assert np.isnan(got[2, 0])
