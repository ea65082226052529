"""One replay of the paired and differential-evolution crossovers through the
process's own C generator (ctypes), shared by their tests.

`replay(name, pop, pc, half_n, gene_id, parallel, seed)` builds the result
that the operator `name` must return for a chromosome matrix, making exactly
the srand/rand calls that the operator's routine makes, so that after it the
C generator stands where the operator leaves it.  Families are written from
their rules, one small class each; the frame (units, pairing, the global
mode, seeding, the single-segment copy) is written once.
"""

import math

import numpy as np

import conftest
from conftest import CRand, next_seed, same, seed_after_one_draw, snapshot, unit

crand = CRand()


def below(n):
    return crand.rand() % n


def shuffled(n):
    """Fisher-Yates order of n units, n draws."""
    order = list(range(n))
    for k in range(n):
        j = k + below(n - k)
        order[k], order[j] = order[j], order[k]
    return order


# ------------------------------------------------------------------ units


class Units:
    """Crossing units: single genes, or gene segments numbered by ascending
    identifier (bubble sort of the first lind identifiers carrying the
    positions along, a new segment where the identifier changes)."""

    def __init__(self, lind, gene_id=None):
        if gene_id is None:
            self.members = [[j] for j in range(lind)]
        else:
            ids = [int(v) for v in np.asarray(gene_id).astype(np.int32)[:lind]]
            pos = list(range(lind))
            for t in range(lind):
                for j in range(lind - 1 - t):
                    if ids[j] > ids[j + 1]:
                        ids[j], ids[j + 1] = ids[j + 1], ids[j]
                        pos[j], pos[j + 1] = pos[j + 1], pos[j]
            self.members = []
            for j in range(lind):
                if j == 0 or ids[j] != ids[j - len(self.members[-1])]:
                    self.members.append([])
                self.members[-1].append(pos[j])
        self.unit_of = {p: k for k, m in enumerate(self.members) for p in m}
        self.lind = lind
        self.segmented = gene_id is not None

    def __len__(self):
        return len(self.members)


class Kids:
    """Child 1 on parent a, child 2 on parent b; `swap(k)` gives each child
    the other parent's genes at every position of unit k."""

    def __init__(self, a, b, units):
        self.a, self.b, self.units = a, b, units
        self.c1, self.c2 = a.copy(), b.copy()

    def swap(self, k):
        m = self.units.members[k]
        self.c1[m] = self.b[m]
        self.c2[m] = self.a[m]


def parents(pop):
    n = len(pop)
    p = below(n)
    q = (p + below(n - 1) + 1) % n
    return pop[p], pop[q]


# --------------------------------------------------------------- families


class TwoPoint:
    sort_based = True

    @staticmethod
    def cut(kids):
        n = len(kids.units)
        if n == 0:
            return kids
        x, y = below(n), below(n)
        for k in range(min(x, y), max(x, y) + 1):
            kids.swap(k)
        return kids

    @classmethod
    def pair(cls, a, b, pc, units):
        kids = Kids(a, b, units)
        return cls.cut(kids) if pc > unit() else kids

    @classmethod
    def offspring(cls, pop, pc, units):
        return cls.cut(Kids(*parents(pop), units)).c1


class SinglePoint(TwoPoint):
    @staticmethod
    def cut(kids):
        n = len(kids.units)
        if n < 2:
            return kids
        for k in range(below(n - 1) + 1, n):
            kids.swap(k)
        return kids


class Shuffle(TwoPoint):
    @staticmethod
    def cut(kids):
        n = len(kids.units)
        if n == 1:
            return kids
        order = shuffled(n)
        if n == 0:
            crand.rand()  # the cut modulo -1, which is 0
            return kids
        for place in range(below(n - 1) + 1, n):
            kids.swap(order[place])
        return kids


class Uniform:
    sort_based = False

    @staticmethod
    def pair(a, b, pc, units):
        kids, done = Kids(a, b, units), set()
        for j in range(units.lind):
            k = units.unit_of[j]
            if k not in done and pc > unit():
                kids.swap(k)
                done.add(k)
        return kids

    @staticmethod
    def offspring(pop, pc, units):
        row, done = pop[0].copy(), set()
        for j in range(units.lind):
            k = units.unit_of[j]
            if k not in done:
                m = units.members[k]
                row[m] = pop[below(len(pop))][m]
                done.add(k)
        return row


class Discrete(Uniform):
    half_pair = Uniform.pair

    @staticmethod
    def pair(a, b, pc, units):
        kids, done1, done2 = Kids(a, b, units), set(), set()
        for j in range(units.lind):
            k = units.unit_of[j]
            m = units.members[k]
            if k not in done1 and pc > unit():
                kids.c1[m] = b[m]
                done1.add(k)
            if k not in done2 and pc > unit():
                kids.c2[m] = a[m]
                done2.add(k)
        return kids


def run_length(pc, m):
    if pc == 1:
        return m
    if pc == 0:
        return 1
    u = unit()
    x = (-math.inf if u == 0 else math.log(u)) / math.log(pc)
    if x != x:
        return 1  # a NaN rate runs over the start unit alone
    return m if x > m else math.ceil(x)


class Exponential:
    sort_based = False
    skip_geneless = True

    @staticmethod
    def run(kids, pc, order=None):
        m = len(kids.units)
        r = crand.rand()
        length = run_length(pc, m)
        for t in range(length):
            place = (r % m + t) % m
            kids.swap(order[place] if order else place)
        return kids

    @classmethod
    def pair(cls, a, b, pc, units):
        return cls.run(Kids(a, b, units), pc)

    @classmethod
    def offspring(cls, pop, pc, units):
        return cls.run(Kids(*parents(pop), units), pc).c1


class ShuffledExponential(Exponential):
    @classmethod
    def pair(cls, a, b, pc, units):
        order = shuffled(len(units))
        return cls.run(Kids(a, b, units), pc, order)

    @classmethod
    def offspring(cls, pop, pc, units):
        order = shuffled(len(units))
        return cls.run(Kids(*parents(pop), units), pc, order).c1


class Binomial:
    sort_based = False
    skip_geneless = True

    @staticmethod
    def pair_seed(seed, i, real):
        return seed * (i + 2) if real else seed + i

    @staticmethod
    def cross(kids, pc):
        units, lind = kids.units, kids.units.lind
        forced = below(lind)
        if not units.segmented:
            kids.swap(forced)
            for k in list(range(forced + 1, lind)) + list(range(forced)):
                if pc > unit():
                    kids.swap(k)
            return kids
        done = set()
        for k in range(lind):
            g = units.unit_of[k]
            if g in done:
                continue
            u = unit()
            if k == forced or pc > u:
                kids.swap(g)
                done.add(g)
        return kids

    @classmethod
    def pair(cls, a, b, pc, units):
        return cls.cross(Kids(a, b, units), pc)

    @classmethod
    def offspring(cls, pop, pc, units):
        return cls.cross(Kids(*parents(pop), units), pc).c1


FAMILIES = {
    "duoweave": TwoPoint,
    "monoweave": SinglePoint,
    "deckweave": Shuffle,
    "flatweave": Uniform,
    "pickblend": Discrete,
    "runweave": Exponential,
    "deckrunweave": ShuffledExponential,
    "coinweave": Binomial,
}
DEFAULT_RATE = {name: 0.5 if name in ("flatweave", "pickblend") else 0.7 for name in FAMILIES}


# ------------------------------------------------------------------ frame


def result_dtype(pop):
    return np.float64 if pop.dtype == np.float64 else np.int32


def replay(name, pop, pc, half_n, gene_id, parallel, seed):
    """The operator's result for a chromosome matrix of two or more rows (or
    none), replaying its draws on the C generator."""
    family = FAMILIES[name]
    pop = np.asarray(pop).astype(result_dtype(pop))
    nind, lind = pop.shape
    pc = DEFAULT_RATE[name] if pc is None else float(pc)
    half_n = False if half_n is None else half_n
    units = Units(lind, gene_id)
    is_global = not isinstance(half_n, bool)
    rows = min(half_n, nind) if is_global else nind // 2 if half_n else nind
    out = np.empty((rows, lind), dtype=pop.dtype)
    if getattr(family, "skip_geneless", False) and lind == 0 and nind >= 2:
        return out  # no routine runs
    if family.sort_based and gene_id is not None and len(units) <= 1:
        out[:] = pop[:rows]  # single segment: copied without seeding
        return out
    if not parallel:
        crand.seed(seed)
    if is_global:
        for i in range(rows):
            if parallel:
                crand.seed(seed + i)
            out[i] = family.offspring(pop, pc, units)
        return out
    h = nind // 2
    pair_seed = getattr(family, "pair_seed", lambda s, i, real: s + i)
    pair = getattr(family, "half_pair", family.pair) if half_n else family.pair
    for i in range(h):
        if parallel:
            crand.seed(pair_seed(seed, i, pop.dtype == np.float64))
        kids = pair(pop[i], pop[h + i], pc, units)
        out[i] = kids.c1
        if not half_n:
            out[h + i] = kids.c2
    if not half_n and nind % 2:
        out[nind - 1] = pop[nind - 1]
    return out


# ------------------------------------------------------------ test helpers


def check_replay(func, pop, pc, half_n, gene_id, parallel, np_seed=11):
    """Calls func and compares its result, the C generator's next values and
    NumPy's generator with the replay; the caller's arrays stay unchanged."""
    np.random.seed(np_seed)
    seed = next_seed()
    before = snapshot([pop, gene_id])
    got, want = conftest.replay(
        lambda: func(pop, pc, half_n, gene_id, parallel),
        lambda: replay(func.__name__, pop, pc, half_n, gene_id, parallel, seed),
    )
    assert same(got, want), (got, want)
    assert same(pop, before[0]) and same(gene_id, before[1])
    assert next_seed() == seed_after_one_draw(np_seed), "not exactly one draw from NumPy's generator"
    return got
