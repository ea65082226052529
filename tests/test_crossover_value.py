"""Real-valued and permutation crossovers: trackblend, midblend, normblend,
spreadblend, matchweave, orderweave.

One replay of the pairing frame (pair loop, offspring loop, seeding) serves
every operator; each operator adds its gene rule.  Every replayed call is
also checked for where it leaves the C generator."""

import random

import numpy as np
import pytest

import conftest
from conftest import CRand, UNIT, next_seed, raises_error, same, snapshot
from gauss_reference import Gauss
from vemdar.core.matchweave import matchweave
from vemdar.core.midblend import midblend
from vemdar.core.normblend import normblend
from vemdar.core.orderweave import orderweave
from vemdar.core.spreadblend import spreadblend
from vemdar.core.trackblend import trackblend

NAN = float("nan")
I32 = np.iinfo(np.int32)

OPS = {f.__name__: f for f in (trackblend, midblend, normblend, spreadblend, matchweave, orderweave)}
REAL = ("trackblend", "midblend", "normblend", "spreadblend")
PERM = ("matchweave", "orderweave")


# ------------------------------------------------------------------ the C draws


class D:
    """The C generator, drawn as the routines draw it."""

    seed = staticmethod(CRand.seed)
    next = staticmethod(CRand.rand)
    unit = staticmethod(conftest.unit)

    @staticmethod
    def below(n):
        return CRand.rand() % n

    @staticmethod
    def factor():
        return (float(CRand.rand()) * 1.5) * UNIT + -0.25


def second_pick(d, r1, n):
    return (r1 + d % (n - 1) + 1) % n


def cuts(lind):
    c1 = D.below(lind)
    c2 = second_pick(D.next(), c1, lind)
    return min(c1, c2), max(c1, c2)


# ------------------------------------------------------------- the frame replay


class Frame:
    """The pairing frame.  A subclass gives the gene rule: cross(j, p1, p2,
    both) -> (child 1, child 2 or None) for a crossing pair, make(i) -> the
    offspring of the global mode."""

    crossing_draw = True  # a unit draw per pair decides whether it crosses
    discard = None  # None, "first" or "every": a draw thrown away after seeding
    dtype = np.float64

    def __init__(self, src, arg=None):
        self.src = src
        self.S = src.tolist()
        self.N, self.L = src.shape
        self.arg = arg

    def run(self, half, pc, seed, parallel):
        if half is True or half is False:
            return self.pairs(half is False, pc, seed, parallel)
        return self.offspring(min(half, self.N), seed, parallel)

    def pairs(self, both, pc, seed, parallel):
        N, L, h = self.N, self.L, self.N // 2
        out = np.empty((N if both else h, L), self.dtype)
        if not parallel:
            D.seed(seed)
        for j in range(h):
            if parallel:
                D.seed(seed + j)
            p1, p2 = self.S[j], self.S[j + h]
            if not self.crossing_draw or pc > D.unit():
                c1, c2 = self.cross(j, p1, p2, both)
            else:
                c1, c2 = p1, p2
            out[j] = c1
            if both:
                out[j + h] = c2
        if both and N % 2:
            out[N - 1] = self.S[N - 1]
        return out

    def offspring(self, num, seed, parallel):
        out = np.empty((num, self.L), self.dtype)
        if not parallel:
            D.seed(seed)
            if self.discard:
                D.next()
        for i in range(num):
            if parallel:
                D.seed(seed + i)
                if self.discard == "every":
                    D.next()
            out[i] = self.make(i)
        return out


def line(a, x1, x2):
    return a * (x2 - x1) + x1


class Track(Frame):
    """arg: None (drawn), a float, or the list of per-row factors."""

    @property
    def discard(self):
        return "every" if isinstance(self.arg, float) else None

    def cross(self, j, p1, p2, both):
        h = self.N // 2
        if self.arg is None:
            a1 = D.factor()
            a2 = D.factor() if both else None
        elif isinstance(self.arg, float):
            a1 = a2 = self.arg
        else:
            a1, a2 = self.arg[j], self.arg[j + h]
        c1 = [line(a1, x, y) for x, y in zip(p1, p2)]
        return c1, [line(a2, x, y) for x, y in zip(p1, p2)] if both else None

    def make(self, i):
        a = D.factor() if self.arg is None else self.arg if isinstance(self.arg, float) else self.arg[i]
        row = []
        for k in range(self.L):
            r1 = D.below(self.N)
            r2 = second_pick(D.next(), r1, self.N)
            row.append(line(a, self.S[r1][k], self.S[r2][k]))
        return row


class Mid(Frame):
    """arg: None (drawn), a float, or the factor matrix as lists."""

    def factor(self, row, k):
        if self.arg is None:
            return D.factor()
        return self.arg if isinstance(self.arg, float) else self.arg[row][k]

    def cross(self, j, p1, p2, both):
        c1, c2 = [], []
        for k in range(self.L):
            c1.append(line(self.factor(j, k), p1[k], p2[k]))
            if both:
                c2.append(line(self.factor(j + self.N // 2, k), p1[k], p2[k]))
        return c1, c2

    def make(self, i):
        row = []
        for k in range(self.L):
            r1 = D.below(self.N)
            r2 = second_pick(D.next(), r1, self.N)
            row.append(line(self.factor(r1, k), self.S[r1][k], self.S[r2][k]))
        return row


class Norm(Frame):
    """arg: the scale per gene (list)."""

    def gene(self, normal, k, x1, x2):
        s = D.next()
        g = normal()
        L, M = (x1 - x2) * 0.5, (x1 + x2) * 0.5
        if abs(L) <= 1e-15:
            return M, M
        f = self.arg[k] * g
        if s * UNIT > 0.5:
            f = -f
        return M + L * f, M - L * f

    def cross(self, j, p1, p2, both):
        normal, c1, c2 = Gauss(), [], []
        for k in range(self.L):
            y = self.gene(normal, k, p1[k], p2[k]) if D.unit() >= 0.5 else (p1[k], p2[k])
            c1.append(y[0])
            c2.append(y[1])
        return c1, c2 if both else None

    def make(self, i):
        normal, row = Gauss(), []
        for k in range(self.L):
            r1 = D.below(self.N)
            l = D.next()
            if D.unit() < 0.5:
                row.append(self.S[r1][k])
            else:
                r2 = second_pick(l, r1, self.N)
                row.append(self.gene(normal, k, self.S[r1][k], self.S[r2][k])[0])
        return row


class Spread(Frame):
    """arg: the distribution index per gene (list)."""

    def beta(self, k):
        u2 = D.unit()
        base = 2.0 * u2 if u2 <= 0.5 else 1.0 / (2.0 * (1.0 - u2))
        beta = base ** (1.0 / (self.arg[k] + 1.0))
        return -beta if D.unit() < 0.5 else beta

    @staticmethod
    def near(b, x1, x2):
        return ((1.0 + b) * x1 + (1.0 - b) * x2) * 0.5

    def cross(self, j, p1, p2, both):
        c1, c2 = [], []
        for k in range(self.L):
            if both:
                if D.unit() < 0.5:
                    b = self.beta(k)
                    c1.append(self.near(b, p1[k], p2[k]))
                    c2.append(((1.0 - b) * p1[k] + (1.0 + b) * p2[k]) * 0.5)
                else:
                    c1.append(p1[k])
                    c2.append(p2[k])
            else:
                c1.append(self.near(self.beta(k), p1[k], p2[k]) if D.unit() >= 0.5 else p1[k])
        return c1, c2 if both else None

    def make(self, i):
        row = []
        for k in range(self.L):
            r1 = D.below(self.N)
            d = D.next()
            if D.unit() >= 0.5:
                row.append(self.S[r1][k])
            else:
                row.append(self.near(self.beta(k), self.S[r1][k], self.S[second_pick(d, r1, self.N)][k]))
        return row


class PMX:
    """Two children built by exchange steps, with the value-position tables
    T1, T2 and the current-value tables V1, V2 (None: the parent's gene)."""

    def __init__(self, p1, p2):
        self.p1, self.p2 = p1, p2
        self.c1, self.c2 = list(p1), list(p2)
        self.T1 = {v: k for k, v in enumerate(p1)}
        self.T2 = {v: k for k, v in enumerate(p2)}
        self.V1, self.V2 = [None] * len(p1), [None] * len(p2)

    def exchange(self, k):
        A = self.p1[k] if self.V1[k] is None else self.V1[k]
        B = self.p2[k] if self.V2[k] is None else self.V2[k]
        self.c1[k], self.c2[k] = B, A
        p = self.T1.get(B, -1)
        if p != -1:
            self.c1[p] = self.V1[p] = A
        q = self.T2.get(A, -1)
        if q != -1:
            self.c2[q] = self.V2[q] = B
        t1a, t2b = self.T1.get(A, -1), self.T2.get(B, -1)
        self.T1[A], self.T1[B] = p, t1a
        self.T2[A], self.T2[B] = t2b, q


class Match(Frame):
    """arg: the method, 1 (two-point) or 2 (uniform); pc is kept for the
    uniform rule."""

    dtype = np.int32

    @property
    def crossing_draw(self):
        return self.arg == 1

    def run(self, half, pc, seed, parallel):
        self.pc = pc
        return super().run(half, pc, seed, parallel)

    def cross(self, j, p1, p2, both):
        if self.L < 2:
            return [p2[0]], None
        m = PMX(p1, p2)
        if self.arg == 1:
            lo, hi = cuts(self.L)
            for k in range(lo, hi + 1):
                m.exchange(k)
        else:
            for k in range(self.L):
                if self.pc > D.unit():
                    m.exchange(k)
        return m.c1, m.c2

    def make(self, i):
        r1 = D.below(self.N)
        r2 = second_pick(D.next(), r1, self.N)
        if self.L < 2:
            return [self.S[r2][0]]
        m = PMX(self.S[r1], self.S[r2])
        lo, hi = cuts(self.L) if self.arg == 1 else (0, self.L - 1)
        for k in range(lo, hi + 1):
            m.exchange(k)
        return m.c1


def order_child(A, B, lo, hi):
    """A's segment lo..hi in place, the rest from B's list with A's segment
    values marked, filled from position 0."""
    where = {v: k for k, v in enumerate(B)}
    fill = list(B)
    for k in range(lo, hi + 1):
        if A[k] in where:
            fill[where[A[k]]] = None
    fill = iter(v for v in fill if v is not None)
    child = list(A)
    for k in list(range(lo)) + list(range(hi + 1, len(A))):
        child[k] = next(fill)
    return child


class Order(Frame):
    dtype = np.int32
    discard = "first"

    def cross(self, j, p1, p2, both):
        if self.L < 2:
            return [p2[0]], None
        lo, hi = cuts(self.L)
        return order_child(p1, p2, lo, hi), order_child(p2, p1, lo, hi)

    def make(self, i):
        r1 = D.below(self.N)
        r2 = second_pick(D.next(), r1, self.N)
        if self.L < 2:
            return [self.S[r1][0]]
        lo, hi = cuts(self.L)
        return order_child(self.S[r1], self.S[r2], lo, hi)


def replay(call, reference):
    """Calls the operator, then its reference from the same seed; the results
    agree bit for bit and the C generator stands where the reference left it."""
    seed = next_seed()
    got, want = conftest.replay(call, lambda: reference(seed))
    assert same(got, want)
    return got


# ------------------------------------------------------------- populations


def real_population():
    """Seven rows (an odd last row), five genes; pair 0 has one equal gene,
    one nearly equal gene and both orders of parents."""
    x = np.random.default_rng(7).uniform(-5.0, 5.0, (7, 5))
    x[3, 1] = x[0, 1]
    x[3, 2] = x[0, 2] - 1e-15
    return x


def perm_population(kind):
    rng = np.random.default_rng(11)
    if kind == "full":  # permutations of 0 .. 7
        return np.array([rng.permutation(8) for _ in range(7)], dtype=np.int32)
    if kind == "partial":  # five distinct values of 10 .. 20, rows differ in their sets
        return np.array([rng.choice(np.arange(10, 21), 5, replace=False) for _ in range(6)], dtype=np.int32)
    if kind == "lowest":  # the eight smallest int32 values
        return perm_population("full") + np.int32(I32.min)
    if kind == "wide":  # values over the whole int32 range
        values = np.array([I32.min, -(2**30), -7, 0, 5, 2**29, 2**30 + 3, I32.max], dtype=np.int32)
        return values[perm_population("full")]
    raise ValueError(kind)


# ------------------------------------------------------------------ replays

MODES = {"both": False, "first children": True, "global 3": 3, "global all": 99}


def _real_reference(name, src, arg):
    N, L = src.shape
    if name == "trackblend":
        form = arg if arg is None or isinstance(arg, float) else np.asarray(arg, float).tolist()
        return Track(src, form)
    if name == "midblend":
        form = arg if arg is None or isinstance(arg, float) else np.asarray(arg, float).tolist()
        return Mid(src, form)
    if name == "normblend":
        values = [1.4826] * L if arg is None else [float(arg)] * L if np.isscalar(arg) else list(map(float, arg))
        return Norm(src, values)
    values = [20.0] * L if arg is None else [float(arg)] * L if np.isscalar(arg) else list(map(float, arg))
    return Spread(src, values)


REAL_ARGS = {
    "trackblend": {
        "drawn": None,
        "number": 0.3,
        "array": np.linspace(-0.25, 1.2, 7),
    },
    "midblend": {
        "drawn": None,
        "number": 1.25,
        "array": np.random.default_rng(3).uniform(-0.25, 1.25, (7, 5)),
    },
    "normblend": {
        "default": None,
        "number": 0.5,
        "array": np.array([0.0, 1.0, 2.0, 0.5, 3.0]),
    },
    "spreadblend": {
        "default": None,
        "number": 2,
        "array": np.array([0.0, 1.0, 5.0, 20.0, np.inf]),
    },
}


def _real_cases():
    for name, args in REAL_ARGS.items():
        for arg_id in args:
            for mode in MODES:
                for parallel in (False, True):
                    yield pytest.param(name, arg_id, mode, parallel, id=f"{name}-{arg_id}-{mode}-{parallel}")


@pytest.mark.parametrize("name, arg_id, mode, parallel", list(_real_cases()))
def test_real_operators_replay_the_frame(name, arg_id, mode, parallel):
    src, arg, half = real_population(), REAL_ARGS[name][arg_id], MODES[mode]
    ref = _real_reference(name, src, arg)
    replay(lambda: OPS[name](src, 0.6, half, arg, parallel), lambda seed: ref.run(half, 0.6, seed, parallel))


PERM_CASES = {
    "matchweave two-point": (matchweave, 1),
    "matchweave uniform": (matchweave, 2),
    "orderweave": (orderweave, None),
}


def _perm_call(op, method, chrom, xovr, half, parallel):
    if op is orderweave:
        return orderweave(chrom, xovr, half, parallel)
    return matchweave(chrom, xovr, half, method, parallel)


def _perm_reference(op, method, src):
    return Order(src) if op is orderweave else Match(src, method)


def _perm_cases():
    for case in PERM_CASES:
        for kind in ("full", "partial", "lowest", "wide"):
            for mode in MODES:
                for parallel in (False, True):
                    yield pytest.param(case, kind, mode, parallel, id=f"{case}-{kind}-{mode}-{parallel}")


@pytest.mark.parametrize("case, kind, mode, parallel", list(_perm_cases()))
def test_permutation_operators_replay_the_frame(case, kind, mode, parallel):
    op, method = PERM_CASES[case]
    src, half = perm_population(kind), MODES[mode]
    ref = _perm_reference(op, method, src)
    got = replay(lambda: _perm_call(op, method, src, 0.6, half, parallel), lambda seed: ref.run(half, 0.6, seed, parallel))
    for row in got:
        assert len(set(row.tolist())) == src.shape[1]


@pytest.mark.parametrize("case", PERM_CASES)
@pytest.mark.parametrize("mode", ["first children", "global 3"])
def test_permutation_operators_with_one_gene(case, mode):
    op, method = PERM_CASES[case]
    src = np.array([[4], [9], [2], [7], [5]], dtype=np.int32)
    ref = _perm_reference(op, method, src)
    replay(lambda: _perm_call(op, method, src, 0.5, MODES[mode], False), lambda seed: ref.run(MODES[mode], 0.5, seed, False))


@pytest.mark.parametrize("name", REAL + PERM)
@pytest.mark.parametrize("xovr", [0.0, 1.0, NAN], ids=["0", "1", "nan"])
def test_probability_ends(name, xovr):
    """0 copies every pair (each still draws once), 1 crosses every pair, NaN
    crosses none (matchweave reads NaN as 0.7)."""
    if name in REAL:
        src = real_population()
        ref = _real_reference(name, src, None)
        call = lambda: OPS[name](src, xovr, False, None, True)
    else:
        src = perm_population("full")
        ref = _perm_reference(OPS[name], 1, src)
        call = lambda: _perm_call(OPS[name], 1, src, xovr, False, True)
    pc = 0.7 if name == "matchweave" and xovr != xovr else xovr
    got = replay(call, lambda seed: ref.run(False, pc, seed, True))
    if xovr == 0.0 or (xovr != xovr and name != "matchweave"):
        assert np.array_equal(got, src.astype(got.dtype))


@pytest.mark.parametrize("name", REAL)
@pytest.mark.parametrize("mode", MODES)
def test_real_operators_without_genes(name, mode):
    """Lind 0: every pair still makes its crossing draw (and trackblend its
    factor draws); the result has no columns."""
    src = np.zeros((5, 0))
    ref = _real_reference(name, src, None)
    got = replay(lambda: OPS[name](src, 1.0, MODES[mode]), lambda seed: ref.run(MODES[mode], 1.0, seed, False))
    assert got.shape[1] == 0


# ------------------------------------------------------- faults of the rules


def test_normblend_spreads_children_whatever_the_parents_order():
    """A crossed gene whose first parent lies below the second still gives
    two children at M +- L * f, not both the mean."""
    src = np.array([[0.0] * 40, [1.0] * 40])
    got = normblend(src, 1.0, False, 3.0)
    crossed = got[0] != 0.0
    assert crossed.any()
    assert np.all(got[0][crossed] != 0.5)
    assert np.allclose(got[0] + got[1], 1.0)


def test_normblend_keeps_the_mean_for_equal_parents():
    src = np.array([[2.0] * 30, [2.0 - 1e-15] * 30])
    got = normblend(src, 1.0, False, 5.0)
    assert np.all((got[0] == got[1]) | (got[0] == 2.0))


ALPHA_LAYOUTS = {
    "int": lambda a: a.round().astype(np.int64),
    "float32": lambda a: a.astype(np.float32),
    "Fortran": np.asfortranarray,
    "strided": lambda a: np.repeat(a, 2, axis=-1)[..., ::2],
    "big-endian": lambda a: a.astype(">f8"),
}


@pytest.mark.parametrize("layout", ALPHA_LAYOUTS)
@pytest.mark.parametrize("name, alpha", [("trackblend", np.linspace(0.0, 1.0, 7)), ("midblend", np.random.default_rng(5).uniform(0, 1, (7, 5)))])
def test_alpha_arrays_are_read_as_float64(name, alpha, layout):
    """An Alpha array of another element type or layout acts as its
    C-contiguous float64 copy; the caller's array is left as it was."""
    src, given = real_population(), ALPHA_LAYOUTS[layout](alpha)
    before = snapshot([given])
    np.random.seed(9)
    want = OPS[name](src, 0.8, False, np.ascontiguousarray(given, dtype=float), True)
    np.random.seed(9)
    got = OPS[name](src, 0.8, False, given, True)
    assert same(got, want)
    assert same([given], before)


def test_alpha_array_entries_are_checked_after_conversion():
    with raises_msg("trackblend", "elements"):
        trackblend(real_population(), 0.7, False, np.full(7, 2, dtype=np.int64))


@pytest.mark.parametrize("name", REAL + PERM)
def test_more_than_two_dimensions_are_refused(name):
    chrom = np.arange(24).reshape(2, 3, 4) if name in PERM else np.ones((3, 2, 2))
    state = np.random.get_state()
    with pytest.raises(ValueError, match="too many values to unpack"):
        OPS[name](chrom)
    assert same(np.random.get_state()[1], state[1])


@pytest.mark.parametrize("name", ["trackblend", "midblend", "spreadblend"] + list(PERM))
def test_fewer_than_two_dimensions_fail_reading_the_shape(name):
    with pytest.raises(IndexError):
        OPS[name](np.arange(3))
    with pytest.raises(AttributeError):
        OPS[name]([[0, 1], [1, 0]])


def test_normblend_unpacks_two_sizes():
    with pytest.raises(ValueError, match="not enough values to unpack"):
        normblend(np.arange(3.0))
    with pytest.raises(IndexError):
        normblend(np.array(2.0))


# ----------------------------------------------------------------- messages

SPACED = "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)"
PLAIN = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"
XOVR = "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)"
HALF = "Half_N error. (传入参数Half_N有误，详见API文档。)"
CHROM = "Chromosome error. (染色体不满足排列编码规则。)"


def _alpha_texts(name):
    return {
        "value": f"The value of Alpha is illegal. (输入参数Alpha的值不合法，详见{name}帮助文档。)",
        "illegal": f"Alpha illegal. (输入参数Alpha不合法，详见{name}帮助文档。)",
        "elements": f"Some elements of Alpha are illegal. (输入参数Alpha的数据不合法，详见{name}帮助文档。)",
    }


def _gene_texts(x):
    return {
        "number": f"{x} must be or bigger than 0. (当输入参数{x}为一个数时，它必须不小于0。)",
        "ndim": f"{x} must be a vector if {x} is an Numpy ndarray. (当{x}是Numpy ndarray类型时，{x}必须是一个一维数组。)",
        "length": f"{x} must be a vector which length is equal the length of chromosome. "
        f"(当{x}是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
        "element": f"Every element of {x} must be or bigger than 0 if {x} is an array. "
        f"(当输入参数{x}是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
        "type": f"The type of {x} must be int, float or Numpy ndarray. (输入参数{x}必须是float, int或者Numpy ndarray类型。)",
    }


TEXT = {
    "trackblend": {"Parallel": SPACED, "prob": "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)",
                   "Half_N": HALF, **_alpha_texts("trackblend")},
    "midblend": {"Parallel": SPACED, "prob": "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)",
                 "Half_N": HALF, **_alpha_texts("midblend")},
    "normblend": {"Parallel": PLAIN, "prob": XOVR, "Half_N": HALF, **_gene_texts("A")},
    "spreadblend": {"Parallel": SPACED, "prob": XOVR, "Half_N": HALF, **_gene_texts("n")},
    "matchweave": {"Parallel": PLAIN, "prob": XOVR, "Half_N": HALF, "chrom": CHROM,
                   "Method": "Method must be 1 or 2. (传入参数Method必须是1或者2。)"},
    "orderweave": {"Parallel": PLAIN, "prob": XOVR, "Half_N": HALF, "chrom": CHROM},
}


def raises_msg(name, key):
    return raises_error(name, TEXT[name][key])


R = real_population
P = lambda: perm_population("full")
REPEAT = lambda: np.array([[0, 1, 1], [2, 0, 1]])

MESSAGES = {
    # the frame's order: Parallel, probability, Half_N, then the operator's own argument
    "track Parallel first": ("trackblend", lambda: [R(), 5, 0, "x", np.True_], "Parallel"),
    "track Parallel int": ("trackblend", lambda: [R(), 0.7, False, None, 1], "Parallel"),
    "track RecOpt high": ("trackblend", lambda: [R(), 1.01, 0, "x", None], "prob"),
    "track RecOpt low": ("trackblend", lambda: [R(), -0.01, False, None, None], "prob"),
    "track Half_N zero": ("trackblend", lambda: [R(), 0.7, 0, "x", False], "Half_N"),
    "track Half_N negative": ("trackblend", lambda: [R(), 0.7, -3], "Half_N"),
    "track Half_N float": ("trackblend", lambda: [R(), 0.7, 2.0], "Half_N"),
    "track Half_N numpy int": ("trackblend", lambda: [R(), 0.7, np.int64(2)], "Half_N"),
    "track Alpha above": ("trackblend", lambda: [R(), 0.7, False, 1.2500001], "value"),
    "track Alpha below": ("trackblend", lambda: [R(), 0.7, False, -0.2500001], "value"),
    "track Alpha entry 1.25": ("trackblend", lambda: [R(), 0.7, False, np.full(7, 1.25)], "elements"),
    "track Alpha entry below": ("trackblend", lambda: [R(), 0.7, False, np.full(7, -0.2500001)], "elements"),
    "track Alpha numpy int": ("trackblend", lambda: [R(), 0.7, False, np.int64(1)], "illegal"),
    "track Alpha list": ("trackblend", lambda: [R(), 0.7, False, [0.5] * 7], "illegal"),
    "track Alpha 0-d": ("trackblend", lambda: [R(), 0.7, False, np.array(0.5)], "illegal"),
    "track Alpha matrix": ("trackblend", lambda: [R(), 0.7, False, np.full((7, 5), 0.5)], "illegal"),
    "track Alpha too long": ("trackblend", lambda: [R(), 0.7, False, np.full(8, 0.5)], "illegal"),
    "mid Parallel": ("midblend", lambda: [R(), 9, None, None, "yes"], "Parallel"),
    "mid RecOpt": ("midblend", lambda: [R(), 2, "x", "x"], "prob"),
    "mid Half_N": ("midblend", lambda: [R(), 0.7, "x", "x"], "Half_N"),
    "mid Alpha transposed": ("midblend", lambda: [R(), 0.7, False, np.full((5, 7), 0.5)], "illegal"),
    "mid Alpha vector": ("midblend", lambda: [R(), 0.7, False, np.full(7, 0.5)], "illegal"),
    "mid Alpha 3-D": ("midblend", lambda: [R(), 0.7, False, np.full((7, 5, 1), 0.5)], "illegal"),
    "mid Alpha entry 1.25": ("midblend", lambda: [R(), 0.7, False, np.full((7, 5), 1.25), False], "elements"),
    "mid Alpha entry 1.25 parallel": ("midblend", lambda: [R(), 0.7, False, np.full((7, 5), 1.25), True], "elements"),
    "mid Alpha above": ("midblend", lambda: [R(), 0.7, False, 1.3], "value"),
    "mid Alpha string": ("midblend", lambda: [R(), 0.7, False, "x"], "illegal"),
    "norm Parallel on one row": ("normblend", lambda: [np.ones((1, 3)), 5, 0, -1, np.True_], "Parallel"),
    "norm XOVR": ("normblend", lambda: [R(), 5, 0, -1], "prob"),
    "norm Half_N": ("normblend", lambda: [R(), 0.7, 0, -1], "Half_N"),
    "norm A negative": ("normblend", lambda: [R(), 0.7, False, -1], "number"),
    "norm A matrix": ("normblend", lambda: [R(), 0.7, False, np.ones((5, 1))], "ndim"),
    "norm A 0-d": ("normblend", lambda: [R(), 0.7, False, np.array(1.0)], "ndim"),
    "norm A length": ("normblend", lambda: [R(), 0.7, False, np.ones(4)], "length"),
    "norm A int entry": ("normblend", lambda: [R(), 0.7, False, np.array([1, 1, -1, 1, 1])], "element"),
    "norm A list": ("normblend", lambda: [R(), 0.7, False, [1.0] * 5], "type"),
    "norm A float32": ("normblend", lambda: [R(), 0.7, False, np.float32(1.0)], "type"),
    "norm A numpy int": ("normblend", lambda: [R(), 0.7, False, np.int64(1)], "type"),
    "spread Parallel": ("spreadblend", lambda: [R(), 5, 0, -1, 0], "Parallel"),
    "spread XOVR": ("spreadblend", lambda: [R(), -1, 0, -1], "prob"),
    "spread Half_N": ("spreadblend", lambda: [R(), 1, -1, -1], "Half_N"),
    "spread n negative": ("spreadblend", lambda: [R(), 1, True, -0.5], "number"),
    "spread n matrix": ("spreadblend", lambda: [R(), 1, True, np.ones((1, 5))], "ndim"),
    "spread n length": ("spreadblend", lambda: [R(), 1, True, np.ones(6)], "length"),
    "spread n entry": ("spreadblend", lambda: [R(), 1, True, np.array([1, 2, 3, -4, 5])], "element"),
    "spread n list": ("spreadblend", lambda: [R(), 1, True, [20] * 5], "type"),
    "spread n numpy int": ("spreadblend", lambda: [R(), 1, True, np.int64(20)], "type"),
    "spread n complex": ("spreadblend", lambda: [R(), 1, True, 1j], "type"),
    # the permutation members: Parallel, (Method), permutation, Half_N, probability
    "match Parallel": ("matchweave", lambda: [REPEAT(), 5, 0, 3, np.True_], "Parallel"),
    "match Method": ("matchweave", lambda: [REPEAT(), 5, 0, 3], "Method"),
    "match Method string": ("matchweave", lambda: [P(), 0.7, False, "1"], "Method"),
    "match Method 1.5": ("matchweave", lambda: [P(), 0.7, False, 1.5], "Method"),
    "match repeat": ("matchweave", lambda: [REPEAT(), 5, 0], "chrom"),
    "match cut repeat": ("matchweave", lambda: [np.array([[0.2, 0.7], [1.0, 0.0]]), 5, 0], "chrom"),
    "match Half_N": ("matchweave", lambda: [P(), 5, 0], "Half_N"),
    "match XOVR": ("matchweave", lambda: [P(), 1.5], "prob"),
    "match XOVR low": ("matchweave", lambda: [P(), -0.5, True], "prob"),
    "order Parallel": ("orderweave", lambda: [REPEAT(), 5, 0, np.True_], "Parallel"),
    "order repeat": ("orderweave", lambda: [REPEAT(), 5, 0], "chrom"),
    "order Half_N": ("orderweave", lambda: [P(), 5, 2.0], "Half_N"),
    "order XOVR": ("orderweave", lambda: [P(), 1.5, 2], "prob"),
}


@pytest.mark.parametrize("case", MESSAGES)
def test_messages_in_check_order(case):
    """The first failing check raises; nothing is drawn, nothing changed."""
    name, make, key = MESSAGES[case]
    args = make()
    before, state = snapshot(args), np.random.get_state()
    with raises_msg(name, key):
        OPS[name](*args)
    assert all(same(a, b) for a, b in zip(args, before))
    assert same(np.random.get_state()[1], state[1])


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: trackblend(R(), "x"), TypeError),
        (lambda: normblend(R(), None, None, 2**2000), OverflowError),
        (lambda: matchweave(np.zeros((0, 4), dtype=np.int32), 5, 0), ValueError),
        (lambda: orderweave(np.zeros((4, 0), dtype=np.int32), 5, 0), ValueError),
        (lambda: matchweave(np.array([[0.0, NAN], [1.0, 0.0]])), ValueError),
        (lambda: orderweave(np.array([[0, 2**31], [1, 0]])), OverflowError),
        (lambda: matchweave(P(), "x"), TypeError),
        (lambda: matchweave(P(), 0.7, False, np.array([1, 1])), ValueError),
    ],
    ids=["uncomparable RecOpt", "A beyond float", "no rows", "no columns", "NaN gene", "gene beyond int32",
         "XOVR string", "Method array"],
)
def test_interpreter_and_numpy_errors(call, error):
    state = np.random.get_state()
    with pytest.raises(error):
        call()
    assert same(np.random.get_state()[1], state[1])


# ------------------------------------------------------- small populations


def _one_row_int64():
    return np.array([[3, 1, 2]], dtype=np.int64)


@pytest.mark.parametrize("name", ["trackblend", "spreadblend"])
@pytest.mark.parametrize("args", [[], [5, -1, "x"], [None, True, None], [0.7, 4, np.ones(9)]], ids=["plain", "bad", "half", "global"])
def test_one_row_is_copied(name, args):
    """One row: a copy with the caller's element type, whatever the other
    arguments say; no seed is drawn."""
    chrom = _one_row_int64()
    state = np.random.get_state()
    got = OPS[name](chrom, *args)
    assert got is not chrom and same(got, chrom)
    assert same(np.random.get_state()[1], state[1])


@pytest.mark.parametrize(
    "name, chrom",
    [
        ("midblend", _one_row_int64()),
        ("normblend", _one_row_int64()),
        ("normblend", np.zeros((0, 3))),
        ("normblend", np.array([7.0])),
        ("normblend", np.ones((1, 2, 2))),
        ("matchweave", np.array([[3, 1, 2]], dtype=np.int32)),
        ("orderweave", np.array([[3, 1, 2]], dtype=np.int32)),
        ("matchweave", np.array([[1], [0], [2]], dtype=np.int32)),
        ("orderweave", np.array([[1], [0], [2]], dtype=np.int32)),
    ],
    ids=["midblend", "normblend", "normblend no rows", "normblend 1-D", "normblend 3-D one row", "matchweave",
         "orderweave", "matchweave one gene", "orderweave one gene"],
)
def test_small_population_is_returned_itself(name, chrom):
    state = np.random.get_state()
    assert OPS[name](chrom, 5) is chrom
    assert same(np.random.get_state()[1], state[1])


@pytest.mark.parametrize("name", PERM)
def test_small_permutation_population_comes_back_converted(name):
    chrom = np.asfortranarray(np.array([[3, 1], [2, 0]], dtype=np.int64))[:1]
    got = OPS[name](chrom, 5, True)
    assert same(got, np.array([[3, 1]], dtype=np.int32))
    with raises_msg(name, "Half_N"):
        OPS[name](chrom, 5, 0)


@pytest.mark.parametrize("name", ["trackblend", "midblend", "spreadblend"])
@pytest.mark.parametrize("mode", MODES)
def test_no_rows_give_an_empty_result_after_the_seed(name, mode):
    state = np.random.get_state()
    got = OPS[name](np.zeros((0, 4)), 0.7, MODES[mode])
    after_call = np.random.randint(2**30)
    np.random.set_state(state)
    np.random.randint(2, 2147483647)
    assert same(got, np.zeros((0, 4)))
    assert np.random.randint(2**30) == after_call


# ------------------------------------------------- equivalent argument forms

FORMS = {
    "spreadblend n": (spreadblend, [None, 20, 20.0, np.float64(20), np.full(5, 20, dtype=np.int64)]),
    "spreadblend n True": (spreadblend, [True, 1.0]),
    "normblend A": (normblend, [None, 1.4826, np.full(5, 1.4826)]),
    "normblend A True": (normblend, [True, 1, np.ones(5, dtype=np.int32)]),
    "normblend A False": (normblend, [False, 0.0, -0.0]),
    "trackblend Alpha": (trackblend, [True, 1.0, np.float64(1.0)]),
    "midblend Alpha": (midblend, [False, 0, 0.0]),
    "matchweave Method 1": (matchweave, [None, 1, True, 1.0]),
    "matchweave Method 2": (matchweave, [2, 2.0, np.float64(2)]),
}


@pytest.mark.parametrize("case", FORMS)
@pytest.mark.parametrize("mode", ["both", "global 3"])
def test_equivalent_argument_forms(case, mode):
    op, forms = FORMS[case]
    src = P() if op is matchweave else R()
    results = []
    for form in forms:
        np.random.seed(21)
        results.append(op(src, 0.9, MODES[mode], form))
    assert all(same(r, results[0]) for r in results)


def test_omitted_arguments_are_the_defaults():
    src = R()
    for op, defaults in [(trackblend, (0.7, False, None, False)), (midblend, (0.7, False, None, False)),
                         (normblend, (0.7, False, 1.4826, None)), (spreadblend, (0.7, False, 20, False)),
                         (matchweave, (0.7, False, 1, False)), (orderweave, (0.7, False, False, None))]:
        chrom = P() if op in (matchweave, orderweave) else src
        np.random.seed(4)
        a = op(chrom)
        np.random.seed(4)
        b = op(chrom, *[None] * 4)
        np.random.seed(4)
        c = op(chrom, *defaults)
        assert same(a, b) and same(a, c)


def test_matchweave_reads_nan_probability_as_default():
    np.random.seed(2)
    a = matchweave(P(), NAN, False, 2)
    np.random.seed(2)
    assert same(matchweave(P(), None, False, 2), a)


@pytest.mark.parametrize("mode", ["both", "first children"])
def test_number_alpha_is_the_same_line_in_both_operators(mode):
    src = R()
    np.random.seed(8)
    a = trackblend(src, 0.8, MODES[mode], 0.4, True)
    np.random.seed(8)
    assert same(midblend(src, 0.8, MODES[mode], 0.4, True), a)


@pytest.mark.parametrize("name", REAL)
@pytest.mark.parametrize("make", [lambda x: x.round().astype(np.int64), lambda x: x.astype(np.float32),
                                  np.asfortranarray, lambda x: np.repeat(x, 2, axis=1)[:, ::2]],
                         ids=["int64", "float32", "Fortran", "strided"])
def test_real_population_of_any_layout_works_as_float64(name, make):
    given = make(R())
    before = snapshot([given])
    np.random.seed(6)
    want = OPS[name](np.ascontiguousarray(given, dtype=float), 0.9, False)
    np.random.seed(6)
    got = OPS[name](given, 0.9, False)
    assert same(got, want) and same([given], before)


@pytest.mark.parametrize("name", PERM)
def test_permutation_population_of_floats_is_cut_to_int32(name):
    given = np.array([[0.0, 1.0, 2.0], [2.9, 0.5, 1.0]])
    np.random.seed(1)
    got = OPS[name](given, 1.0)
    np.random.seed(1)
    assert same(got, OPS[name](np.array([[0, 1, 2], [2, 0, 1]], dtype=np.int32), 1.0))


@pytest.mark.parametrize("case", PERM_CASES)
@pytest.mark.parametrize("mode", MODES)
def test_wide_values_cross_as_their_ranks(case, mode):
    """Values spread over the whole int32 range are crossed exactly as the
    dense permutation they stand for."""
    op, method = PERM_CASES[case]
    dense = perm_population("full")
    values = perm_population("wide")[0][np.argsort(dense[0])]
    np.random.seed(13)
    a = _perm_call(op, method, dense, 0.8, MODES[mode], True)
    np.random.seed(13)
    b = _perm_call(op, method, values[dense], 0.8, MODES[mode], True)
    assert same(b, values[a])


# ------------------------------------------------------------ worked examples


def seed_numpy_for(predicate, tries=20000):
    """Seeds NumPy's generator so that the operator's seed satisfies
    predicate(seed), which replays the C draws the operator will make."""
    for s in range(tries):
        np.random.seed(s)
        if predicate(int(np.random.randint(2, 2147483647))):
            np.random.seed(s)
            return
    raise AssertionError("no seed found")


def cut_at(lind, lo, hi, discard=0):
    """The seed draws a crossing u (or discarded draws), then these cuts."""

    def predicate(seed):
        D.seed(seed)
        for _ in range(1 + discard):
            D.next()
        return cuts(lind) == (lo, hi)

    return predicate


EXAMPLES = {
    "PMX repairs in sequence": (
        matchweave, [1, 2, 3, 4, 5, 6, 7, 8], [3, 7, 5, 1, 6, 8, 2, 4], 3, 5,
        [4, 2, 3, 1, 6, 8, 7, 5], [3, 7, 6, 4, 8, 5, 2, 1]),
    "PMX undoes itself": (
        matchweave, [0, 1, 2, 3, 4, 5], [5, 4, 3, 2, 1, 0], 2, 3, [0, 1, 2, 3, 4, 5], [5, 4, 3, 2, 1, 0]),
    "PMX disjoint sets": (matchweave, [0, 1, 2], [3, 4, 5], 0, 1, [3, 4, 2], [0, 1, 5]),
    "OX reversed parents": (
        orderweave, [1, 2, 3, 4, 5, 6], [6, 5, 4, 3, 2, 1], 2, 3, [6, 5, 3, 4, 2, 1], [1, 2, 4, 3, 5, 6]),
    "OX fills from the first position": (orderweave, [0, 1, 2, 3, 4], [4, 3, 2, 1, 0], 1, 2, [4, 1, 2, 3, 0], None),
    "OX disjoint sets": (orderweave, [0, 1, 2], [3, 4, 5], 0, 1, [0, 1, 3], [3, 4, 0]),
}


@pytest.mark.parametrize("case", EXAMPLES)
def test_two_point_examples(case):
    op, p1, p2, lo, hi, child1, child2 = EXAMPLES[case]
    seed_numpy_for(cut_at(len(p1), lo, hi))
    got = op(np.array([p1, p2]), 1.0)
    assert got[0].tolist() == child1
    if child2 is not None:
        assert got[1].tolist() == child2


def test_uniform_pmx_example():
    def exchanged_at_0_and_3(seed):
        D.seed(seed)
        return [D.unit() < 0.5 for _ in range(5)] == [True, False, False, True, False]

    seed_numpy_for(exchanged_at_0_and_3)
    got = matchweave(np.array([[0, 1, 2, 3, 4], [4, 3, 2, 1, 0]]), 0.5, False, 2)
    assert got.tolist() == [[4, 3, 2, 1, 0], [0, 1, 2, 3, 4]]


def test_uniform_pmx_global_example():
    def first_parent_is_row_0(seed):
        D.seed(seed)
        return D.below(2) == 0

    seed_numpy_for(first_parent_is_row_0)
    assert matchweave(np.array([[1, 2, 3], [3, 1, 2]]), 0.7, 1, 2).tolist() == [[2, 1, 3]]


# --------------------------------------------------------- a peer's fill rules


def _pairs_cut_by(src, pc, method=1):
    """Per pair, as the operator draws them with Parallel False: whether it
    crossed and its cut positions (two-point) or its unit draws (uniform)."""
    seed = next_seed()
    D.seed(seed)
    plan = []
    for _ in range(src.shape[0] // 2):
        if method == 2:
            plan.append([D.unit() for _ in range(src.shape[1])])
        else:
            plan.append(cuts(src.shape[1]) if pc > D.unit() else None)
    return plan


def test_two_point_pmx_matches_deap(monkeypatch):
    tools = pytest.importorskip("deap.tools")
    src = np.array([np.random.default_rng(i).permutation(9) for i in range(40)])
    plan = _pairs_cut_by(src, 1.0)
    got = matchweave(src, 1.0)
    h = len(plan)
    for j, (lo, hi) in enumerate(plan):
        points = iter([lo, hi])
        monkeypatch.setattr(random, "randint", lambda a, b: next(points))
        want = tools.cxPartialyMatched(src[j].tolist(), src[j + h].tolist())
        assert (got[j].tolist(), got[j + h].tolist()) == want


def test_uniform_pmx_matches_deap(monkeypatch):
    tools = pytest.importorskip("deap.tools")
    src = np.array([np.random.default_rng(i).permutation(9) for i in range(40)])
    plan = _pairs_cut_by(src, 0.4, method=2)
    got = matchweave(src, 0.4, False, 2)
    h = len(plan)
    for j, units in enumerate(plan):
        monkeypatch.setattr(random, "random", iter(units).__next__)
        want = tools.cxUniformPartialyMatched(src[j].tolist(), src[j + h].tolist(), 0.4)
        assert (got[j].tolist(), got[j + h].tolist()) == want


def test_order_crossover_matches_deap_when_the_segment_ends_the_row(monkeypatch):
    """The peer fills after the segment, cyclically; with the segment at the
    end of the row both fill from the first position."""
    tools = pytest.importorskip("deap.tools")
    src = np.array([np.random.default_rng(i).permutation(6) for i in range(200)])
    plan = _pairs_cut_by(src, 1.0)
    got = orderweave(src, 1.0)
    h, compared = len(plan), 0
    for j, (lo, hi) in enumerate(plan):
        if hi != src.shape[1] - 1:
            continue
        monkeypatch.setattr(random, "sample", lambda population, k: [lo, hi])
        want = tools.cxOrdered(src[j + h].tolist(), src[j].tolist())
        assert (got[j].tolist(), got[j + h].tolist()) == want
        compared += 1
    assert compared > 10


def test_order_crossover_matches_pymoo_without_shift():
    """The peer's order crossover without shift keeps the donor's segment and
    fills from the first position, as here, for every cut."""
    ox = pytest.importorskip("pymoo.operators.crossover.ox").ox
    src = np.array([np.random.default_rng(i).permutation(7) for i in range(60)])
    plan = _pairs_cut_by(src, 1.0)
    got = orderweave(src, 1.0)
    h = len(plan)
    for j, seq in enumerate(plan):
        assert got[j].tolist() == ox(src[j + h], src[j], seq=seq).tolist()
        assert got[j + h].tolist() == ox(src[j], src[j + h], seq=seq).tolist()


@pytest.mark.parametrize("name", PERM)
@pytest.mark.parametrize("rows, values", [(600, 8), (3, 60000)], ids=["many rows", "wide range"])
def test_permutation_check_over_many_rows_and_wide_ranges(name, rows, values):
    """Each row is checked on its own, past 255 rows and over a range much
    wider than a row; a repeat in the last row is still found."""
    rng = np.random.default_rng(rows)
    chrom = np.array([rng.choice(values, 8 if rows > 3 else 2, replace=False) for _ in range(rows)])
    OPS[name](chrom, 0.5)
    chrom[-1, 1] = chrom[-1, 0]
    with raises_msg(name, "chrom"):
        OPS[name](chrom, 0.5)
