"""Selection operators and the two selection dispatchers."""


import numpy as np
import pytest

from conftest import (CRand, UNIT, needs_address_limit, next_seed, raises_error, replay, run_isolated, same,
                      seed_after_one_draw, snapshot)
from vemdar.core import herdpick as herdpick_module
from vemdar.core import selecting as selecting_module
from vemdar.core.blindpick import blindpick
from vemdar.core.combpick import combpick
from vemdar.core.copypick import copypick
from vemdar.core.crownpick import crownpick
from vemdar.core.duelpick import duelpick
from vemdar.core.herdpick import herdpick
from vemdar.core.keepbout import keepbout
from vemdar.core.permpick import permpick
from vemdar.core.selecting import selecting
from vemdar.core.shiftpick import shiftpick
from vemdar.core.tour import tour
from vemdar.core.wheelpick import wheelpick

crand = CRand()
A = np.array
NAN, INF = float("nan"), float("inf")

OPERATORS = {
    f.__name__: f
    for f in (wheelpick, combpick, duelpick, tour, keepbout, copypick, crownpick, permpick, shiftpick, blindpick)
}

TEXT = {
    "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    "int": "When FitnV_N is not a Numpy ndarray, it must be an integer that bigger than 0. "
    "(当输入参数FitnV_N不为n行1列的Numpy ndarray类型矩阵时，它必须是一个正整数。)",
    "shape": "FitnV_N must be a n*1 Numpy ndarray when it is not an integer. "
    "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵。)",
    "kind": "FitnV_N must be a n*1 Numpy ndarray or an integer that bigger than 0. "
    "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)",
    "rows": "FitnV_N must be a n*1 (n > 0) Numpy ndarray when it is not an integer. "
    "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵，n必须大于0。)",
    "Nsel": "Nsel must be an integer and be or bigger than 1. (要选择的个体数Nsel必须是int类型而且要不小于1。)",
    "divisible": "Nsel must be exactly divisible by the number of individuals. "
    "(要选择的个体数Nsel必须能够被种群的个体数整除。)",
    "permNsel": "Nsel must be an integer bigger than 0 and not bigger than N. (Nsel必须是一个大于0且不大于N的正整数。)",
    "shiftKind": "FitnV_N must be a n*1 Numpy ndarray while n > 0 or FitnV_N is an integer that bigger than 0. "
    "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)",
    "NSel": "NSel must be bigger than 0. (待选择的个体数NSel必须不小于0。)",
    "MSel": "MSel must be bigger than 0. (输入参数MSel必须不小于0。)",
    "FitnVs": "FitnVs must be a list. (输入参数FitnVs的类型必须为list。)",
    "Separate": "Separate must be True or False. (输入参数Separate必须是True或False。)",
}


def raises_msg(module, key):
    return raises_error(module, TEXT[key])


def col(*values, dtype=float):
    return np.array(values, dtype=dtype).reshape(-1, 1)


def int32(values):
    return np.array(values, dtype=np.int32)


# ------------------------------------------------------- C generator replays


def first_reaching(cum, x):
    return next((j for j, c in enumerate(cum) if c >= x), len(cum) - 1)


def ref_wheel(fitnv, nsel, seed, parallel):
    cum = [float(c) for c in np.cumsum(np.asarray(fitnv))]
    out = []
    for i in range(nsel):
        if parallel or i == 0:
            crand.seed(seed + i if parallel else seed)
        out.append(first_reaching(cum, float(crand.rand()) * cum[-1] * UNIT))
    return int32(out)


def ref_comb(fitnv, nsel, seed):
    cum = [float(c) for c in np.cumsum(np.asarray(fitnv))]
    crand.seed(seed)
    step = cum[-1] / nsel
    offset = float(crand.rand()) * step * UNIT
    return int32([first_reaching(cum, float(i) * step + offset) for i in range(nsel)])


def ref_shuffle(values):
    values = list(values)
    for i in range(len(values)):
        j = i + crand.rand() % (len(values) - i)
        values[i], values[j] = values[j], values[i]
    return values


def ref_duel(fitnv, nsel, seed):
    f = np.asarray(fitnv, dtype=float).reshape(nsel, -1, order="F")
    winners = []
    for j, row in enumerate(f):
        best = 0
        for k in range(1, len(row)):
            if row[k] > row[best]:
                best = k
        winners.append(j + best * nsel)
    crand.seed(seed)
    return int32(ref_shuffle(winners))


def ref_tour(fitnv, nsel, size, seed, parallel):
    f = np.asarray(fitnv, dtype=float).ravel()
    n = len(f)
    size = 2 if size is None else int(size)
    size = 2 if size > n else size
    out = []
    for i in range(nsel):
        if parallel or i == 0:
            crand.seed(seed + i if parallel else seed)
        winner = crand.rand() % n
        for _ in range(size - 1):
            challenger = crand.rand() % n
            if f[challenger] > f[winner]:
                winner = challenger
        out.append(winner)
    return int32(out)


def elite(fitnv, picks):
    """The elite insertion of the elitist tournament, on a tournament result."""
    f = np.asarray(fitnv, dtype=float).ravel()
    best = 0
    for j in range(1, len(f)):
        if f[j] > f[best]:
            best = j
    picks = list(picks)
    if len(picks) == 1:
        return int32([best])
    if best in picks:
        return int32(picks)
    slot = 0
    for k in range(1, len(picks)):
        if f[picks[k]] > f[picks[slot]]:
            slot = k
    picks[slot] = best
    return int32(picks)


def ref_copy(fitnv, nsel, seed):
    orders = np.argsort(-fitnv, axis=0, kind="mergesort").ravel().tolist()
    crand.seed(seed)
    return int32(ref_shuffle([orders[k % len(orders)] for k in range(nsel)]))


def ref_perm(n, nsel, seed):
    """The rest pool as a dict: slot -> index (absent: its own)."""
    crand.seed(seed)
    pool, rest, out = {}, n, []
    for _ in range(nsel):
        k = crand.rand() % rest
        out.append(pool.get(k, k))
        pool[k] = pool.get(rest - 1, rest - 1)
        rest -= 1
    return int32(out)


def ref_shift(n, seed):
    crand.seed(seed)
    rg = 0 if n == 1 else crand.rand() % (n - 1) + 1
    return int32([(rg + i) % n for i in range(n)])


# ---------------------------------------------------------- result samples

F4 = col(1, 3, 3, 2)
F10 = col(4, 0.5, 7, 7, 2, 9, 1, 8, 3, 9)


ELITE_EXAMPLES = {
    # tournament picks -> after the elite insertion (fitness 3, 5, 5, 1)
    "fittest picked slot replaced": ([0, 2, 3], [0, 1, 3]),
    "lowest of equal slots replaced": ([3, 0, 0], [3, 1, 0]),
    "elite already picked": ([1, 3, 3], [1, 3, 3]),
    "single pick": ([3], [1]),
}


@pytest.mark.parametrize("picks, expected", ELITE_EXAMPLES.values(), ids=ELITE_EXAMPLES)
def test_elite_examples(picks, expected):
    f = col(3, 5, 5, 1)
    assert elite(f, picks).tolist() == expected  # the reference itself
    # keepbout on a seed whose tournaments (size 1: one uniform draw each)
    # give exactly these picks
    np_seed = next(s for s in range(10000) if np.random.seed(s) or tour(f, len(picks), 1).tolist() == picks)
    np.random.seed(np_seed)
    assert keepbout(f, len(picks), 1).tolist() == expected


WHEEL_CASES = [
    pytest.param(F4, 6, id="column"),
    pytest.param(F10, 25, id="ten"),
    pytest.param(4, 6, id="count"),
    pytest.param(True, 3, id="True is one"),
    pytest.param(col(0, 0, 0), 5, id="zeros"),
    pytest.param(col(0, 1, 0), 5, id="one nonzero"),
    pytest.param(col(2, -1, 3), 9, id="negative entry"),
    pytest.param(col(1, 2, 3, dtype=np.int64), 9, id="int64"),
    pytest.param(col(True, False, True, dtype=bool), 7, id="bool"),
    pytest.param(col(1.5, 2.25, 0.5, dtype=np.float32), 9, id="float32"),
    pytest.param(np.arange(12.0).reshape(4, 3)[:, 1:2], 8, id="strided"),
    pytest.param(col(1, 2, dtype=">f8"), 5, id="big-endian"),
    pytest.param(col(1, 2, 3).view(np.matrix), 5, id="matrix subclass"),
    # no sector matches: the last individual instead of an unwritten slot
    pytest.param(col(1, NAN, 2), 6, id="NaN"),
    pytest.param(col(1, INF), 6, id="inf"),
    pytest.param(col(1, -INF, 1), 6, id="-inf"),
    pytest.param(col(-1, -1), 9, id="negative total"),
    # monotone running sums: found by bisection (wheelpick) or one forward
    # walk (combpick) instead of the scan, with the scan's result
    pytest.param(col(0, 1, 0, 0, 2, 0, 0), 40, id="equal running sums"),
    pytest.param(col(-0.0, 1, -0.0, 2, 0.0), 40, id="negative zeros"),
    pytest.param(col(-5, 1, 1), 9, id="monotone, negative total"),
    pytest.param(col(5e-324, 0, 1e-320, 5e-324), 40, id="subnormal"),
    pytest.param(col(2, 1, -0.5, 3, 0), 70, id="dip inside"),
    pytest.param(np.random.default_rng(5).random((300, 1)), 333, id="300 random"),
    pytest.param(np.floor(np.random.default_rng(6).random((257, 1)) * 3), 100, id="257 in 0, 1, 2"),
]


def as_column(fitnv):
    return np.ones((int(fitnv), 1)) if isinstance(fitnv, int) else np.asarray(fitnv)


@pytest.mark.parametrize("parallel", [False, True, None])
@pytest.mark.parametrize("fitnv, nsel", WHEEL_CASES)
def test_wheelpick_replays(fitnv, nsel, parallel):
    np.random.seed(3)
    seed = next_seed()
    before = snapshot([fitnv])
    got, ref = replay(lambda: wheelpick(fitnv, nsel, "spare", parallel),
                      lambda: ref_wheel(as_column(fitnv), nsel, seed, bool(parallel)))
    assert same(got, ref)
    assert same(fitnv, before[0])
    assert next_seed() == seed_after_one_draw(3)


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("fitnv, nsel", WHEEL_CASES)
def test_combpick_replays(fitnv, nsel, parallel):
    np.random.seed(4)
    seed = next_seed()
    got, ref = replay(lambda: combpick(fitnv, nsel, None, parallel), lambda: ref_comb(as_column(fitnv), nsel, seed))
    assert same(got, ref)
    assert next_seed() == seed_after_one_draw(4)


def test_combpick_sorted_and_two_positional():
    np.random.seed(5)
    got = combpick(F10, 40)
    assert (np.diff(got) >= 0).all()
    np.random.seed(5)
    assert same(combpick(F10, 40, None, False), got)


def test_wheelpick_per_pick_seeding():
    np.random.seed(6)
    seed = next_seed()
    several, singles = replay(lambda: wheelpick(F10, 5, None, True),
                              lambda: [ref_wheel(F10, 1, seed + i, False)[0] for i in range(5)])
    assert several.tolist() == singles


def test_roulette_frequencies_are_proportional():
    f = col(1, 2, 3, 4)
    np.random.seed(11)
    picks = wheelpick(f, 200000)
    share = np.bincount(picks, minlength=4) / len(picks)
    np.testing.assert_allclose(share, f.ravel() / f.sum(), atol=0.005)


@pytest.mark.parametrize("nsel", [7, 100, 1001])
def test_sus_counts_are_floor_or_ceil_of_expected(nsel):
    f = col(1, 2, 3, 4, 0.5)
    np.random.seed(12)
    counts = np.bincount(combpick(f, nsel), minlength=5)
    expected = nsel * f.ravel() / f.sum()
    assert ((counts >= np.floor(expected)) & (counts <= np.ceil(expected))).all()
    assert counts.sum() == nsel


@pytest.mark.parametrize(
    "fitnv, nsel",
    [
        (F10, 2),
        (F10, 5),
        (F10, 1),
        (6, 3),
        (col(5, 1, 5, 9), 2),
        (col(NAN, 1, 2, NAN, 3, 4), 3),
        (col(1, 2, 3, 4, dtype=np.int32), 2),
    ],
)
def test_duelpick_replays(fitnv, nsel):
    for parallel in (False, True):
        np.random.seed(7)
        seed = next_seed()
        got, ref = replay(lambda: duelpick(fitnv, nsel, None, parallel), lambda: ref_duel(as_column(fitnv), nsel, seed))
        assert same(got, ref)


def test_duelpick_examples():
    np.random.seed(1)
    assert sorted(duelpick(col(5, 1, 5, 9), 2)) == [0, 3]
    np.random.seed(1)
    assert duelpick(F10, 1).tolist() == [5]
    np.random.seed(1)
    untouched = next_seed()
    got, _ = replay(lambda: duelpick(F10, 10), lambda: None)  # no draw at all
    assert same(got, np.arange(10)) and got.dtype == np.int64
    assert next_seed() == untouched


TOUR_CASES = [
    (F10, 12, 2),
    (F10, 12, None),
    (F10, 12, 3),
    (F10, 12, 10),
    (F10, 12, 11),  # above Nind: 2
    (F10, 12, 2.9),
    (F10, 12, "4"),
    (F10, 12, True),
    (F10, 12, 1),
    (F10, 12, 0),
    (F10, 12, -3),
    (F10, 1, 3),
    (col(3, 5, 5, 1), 3, 2),
    (col(3, 5, 5, 1), 3, 4),
    (col(NAN, 1, 2), 6, 3),
    (col(1, NAN, 2), 6, 3),
    (5, 7, 3),
    (1, 4, 5),
    (col(1, 3, 2, dtype=np.int64), 5, 2),
    (np.arange(30.0).reshape(10, 3)[:, 2:3], 6, 3),
]


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("fitnv, nsel, size", TOUR_CASES)
def test_tour_replays(fitnv, nsel, size, parallel):
    np.random.seed(8)
    seed = next_seed()
    before = snapshot([fitnv])
    got, ref = replay(lambda: tour(fitnv, nsel, size, parallel),
                      lambda: ref_tour(as_column(fitnv), nsel, size, seed, parallel))
    assert same(got, ref)
    assert same(fitnv, before[0])
    assert next_seed() == seed_after_one_draw(8)


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("fitnv, nsel, size", TOUR_CASES)
def test_keepbout_replays(fitnv, nsel, size, parallel):
    np.random.seed(9)
    seed = next_seed()
    f = as_column(fitnv)
    got, ref = replay(lambda: keepbout(fitnv, nsel, size, parallel),
                      lambda: elite(f, ref_tour(f, nsel, size, seed, parallel)))
    assert same(got, ref)
    np.random.seed(9)
    assert same(got, elite(f, tour(fitnv, nsel, size, parallel)))


@pytest.mark.parametrize("op", [wheelpick, combpick])
@pytest.mark.parametrize("fitnv", [col(1, NAN, 2), col(NAN, NAN), col(NAN), col(NAN, 1)])
def test_unmatched_picks_take_the_last_individual(op, fitnv):
    # a NaN total puts every pointer outside every sector: the slots are
    # written all the same
    np.random.seed(23)
    assert same(op(fitnv, 64), np.full(64, len(fitnv) - 1, np.int32))


def test_tournament_defaults_and_size_rules():
    for op in (tour, keepbout):
        np.random.seed(2)
        base = op(F10, 9)
        for size in (2, None, 15, 2.9):  # 15 exceeds Nind: 2
            np.random.seed(2)
            assert same(op(F10, 9, size), base)
    np.random.seed(2)
    seed = next_seed()
    equal, draws = replay(lambda: tour(5, 6, 3), lambda: crand.seed(seed) or [crand.rand() % 5 for _ in range(18)])
    assert equal.tolist() == draws[::3]  # equal fitness: the first draw wins


def test_copypick_replays_and_examples():
    for fitnv, nsel in [(5, 3), (3, 7), (col(1, 3, 3, 2), 6), (F10, 10), (F10, 23), (col(2, NAN, 1), 4),
                        (col(1, 3, 2, dtype=np.int64), 4)]:
        np.random.seed(10)
        seed = next_seed()
        got, ref = replay(lambda: copypick(fitnv, nsel, "x", "y"), lambda: ref_copy(as_column(fitnv), nsel, seed))
        assert same(got, ref)
        assert next_seed() == seed_after_one_draw(10)
    assert sorted(copypick(3, 7)) == [0, 0, 0, 1, 1, 2, 2]
    assert sorted(copypick(col(1, 3, 3, 2), 6)) == sorted([1, 2, 3, 0, 1, 2])
    assert sorted(copypick(col(2, NAN, 1), 2)) == [0, 2]  # NaN last


ORDER_COLUMNS = {
    # name: fitness column read by copypick, crownpick and duelpick
    "ties": col(3, 1, 3, 2, 3, 1),
    "signed zeros": col(0.0, -0.0, -0.0, 0.0, -1),
    "NaNs": col(2, NAN, 5, NAN, 5, -INF),
    "NaN first": col(NAN, 1, 9, 9),
    "infinities": col(-INF, INF, 1, INF),
    "random ties": np.floor(np.random.default_rng(8).random((60, 1)) * 7),
    "strided": np.arange(24.0).reshape(8, 3)[::-1, 1:2],
    "big-endian": col(4, 1, 4, 2).astype(">f8"),
    "int": col(4, 1, 4, 2, dtype=np.int64),
    "subclass": col(1, 3, 3, 0).view(type("Sub", (np.ndarray,), {})),
}


@pytest.mark.parametrize("fitnv", ORDER_COLUMNS.values(), ids=ORDER_COLUMNS)
def test_orders_and_argmax_are_numpys(fitnv):
    n = len(fitnv)
    for nsel in (1, n, 2 * n + 1):
        np.random.seed(17)
        seed = next_seed()
        got, ref = replay(lambda: copypick(fitnv, nsel), lambda: ref_copy(np.asarray(fitnv), nsel, seed))
        assert same(got, ref)
        assert same(crownpick(fitnv, nsel), np.tile(np.argmax(fitnv), nsel))
    if n % 2 == 0:
        np.random.seed(18)
        seed = next_seed()
        got, ref = replay(lambda: duelpick(fitnv, n // 2), lambda: ref_duel(np.asarray(fitnv), n // 2, seed))
        assert same(got, ref)


def test_running_sums_that_overflow_go_through_numpy():
    # NumPy warns about the overflow of its running sums; so does the call
    with pytest.warns(RuntimeWarning, match="overflow"):
        got = wheelpick(col(1e308, 1e308, 1), 4)
    assert got.dtype == np.int32 and len(got) == 4


def test_crownpick_examples():
    state = next_seed()
    for fitnv, nsel, expected in [(5, 3, [0, 0, 0]), (col(2, 7, 7), 2, [1, 1]), (col(1, NAN, 3, NAN), 2, [1, 1]),
                                  (True, True, [0])]:
        got = crownpick(fitnv, nsel, 1, 2)
        assert same(got, np.array(expected, dtype=np.int64))
    assert next_seed() == state
    with pytest.raises(ValueError):
        crownpick(np.zeros((0, 1)), 2)


@pytest.mark.parametrize(
    "fitnv, nsel",
    [(3, None), (3, 3), (1, None), (10, 4), (col(1, 2, 3, 4, 5), 2), (70000, 5), (100, 100)],
)
def test_permpick_replays(fitnv, nsel):
    np.random.seed(13)
    seed = next_seed()
    n = fitnv if isinstance(fitnv, int) else len(fitnv)
    got, ref = replay(lambda: permpick(fitnv, nsel, 1, 2), lambda: ref_perm(n, n if nsel is None else nsel, seed))
    assert same(got, ref)
    assert len(set(got.tolist())) == len(got)


def test_permpick_empty_column_and_huge_population():
    np.random.seed(14)
    seed = next_seed()
    got, ref = replay(lambda: permpick(np.zeros((0, 1))), lambda: ref_perm(0, 0, seed))  # seeded, nothing drawn
    assert same(got, np.zeros(0, np.int32)) and same(ref, got)
    assert next_seed() == seed_after_one_draw(14)
    # beyond the 32-bit byte count of a pool of int32 entries
    np.random.seed(15)
    seed = next_seed()
    n = 600_000_000
    got, ref = replay(lambda: permpick(n, 6), lambda: ref_perm(n, 6, seed))
    assert same(got, ref)


@needs_address_limit
def test_permpick_pool_allocation_failure_is_memory_error():
    proc = run_isolated(
        """
        import resource
        from vemdar.core.permpick import permpick
        n = 2**26
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
        # room for the int32 result, not for the pool beside it
        resource.setrlimit(resource.RLIMIT_AS, (used + 6 * n, hard))
        try:
            permpick(n)
        except MemoryError:
            print("MemoryError")
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "MemoryError"


@pytest.mark.parametrize("fitnv", [1, 2, 5, 17, col(*range(9)), True])
def test_shiftpick_replays(fitnv):
    n = int(fitnv) if isinstance(fitnv, int) else len(fitnv)
    for parallel in (False, True, None):
        np.random.seed(16)
        seed = next_seed()
        got, ref = replay(lambda: shiftpick(fitnv, 3, None, parallel), lambda: ref_shift(n, seed))  # count ignored
        assert same(got, ref)
        if n >= 2:
            assert sorted(got) == list(range(n)) and not (got == np.arange(n)).any()


def test_blindpick_draws_from_numpy():
    for fitnv, nsel in [(5, 8), (1, 3), (col(1, 2, 3), 4), (4, True)]:
        np.random.seed(17)
        n = fitnv if isinstance(fitnv, int) else len(fitnv)
        expected = np.random.randint(n, size=int(nsel))
        np.random.seed(17)
        crand.seed(99)
        got = blindpick(fitnv, nsel, None, None)
        after = crand.rand()
        crand.seed(99)
        assert same(got, expected) and got.dtype == np.int64
        assert after == crand.rand()  # the C generator is not used
    assert blindpick(1, 3).tolist() == [0, 0, 0]
    with pytest.raises(ValueError):
        blindpick(np.zeros((0, 1)), 2)


@pytest.mark.parametrize(
    "name", ["wheelpick", "combpick", "tour", "keepbout", "copypick", "crownpick", "permpick", "blindpick"]
)
def test_nsel_true_is_one_pick(name):
    np.random.seed(24)
    got, one = replay(lambda: OPERATORS[name](F10, True), lambda: np.random.seed(24) or OPERATORS[name](F10, 1))
    assert same(got, one) and len(got) == 1


@pytest.mark.parametrize(
    "call, dtype",
    [
        (lambda: wheelpick(3, 2), np.int32),
        (lambda: combpick(3, 2), np.int32),
        (lambda: duelpick(4, 2), np.int32),
        (lambda: duelpick(4, 4), np.int64),
        (lambda: tour(3, 2), np.int32),
        (lambda: keepbout(3, 2), np.int32),
        (lambda: copypick(3, 2), np.int32),
        (lambda: crownpick(3, 2), np.int64),
        (lambda: permpick(3, 2), np.int32),
        (lambda: shiftpick(3), np.int32),
        (lambda: blindpick(3, 2), np.int64),
    ],
)
def test_result_types(call, dtype):
    got = call()
    assert type(got) is np.ndarray and got.dtype == dtype and got.ndim == 1 and got.flags.c_contiguous


# ---------------------------------------------------------------- messages

FRAME_OPS = ["wheelpick", "combpick", "duelpick", "tour", "keepbout"]


@pytest.mark.parametrize("name", FRAME_OPS)
@pytest.mark.parametrize(
    "fitnv, nsel, parallel, key",
    [
        (F4, 2, 1, "Parallel"),
        (5.0, 0, np.bool_(True), "Parallel"),
        ("x", 0, 0, "Parallel"),
        (0, 2, None, "int"),
        (False, 0, False, "int"),
        (-2, 2, False, "int"),
        (np.ones(4), 2, False, "shape"),
        (np.ones((4, 2)), 0, False, "shape"),
        (np.ones((4, 1, 1)), 2, False, "shape"),
        (5.0, 2, False, "kind"),
        (np.int64(5), 2, False, "kind"),
        ([[1.0], [2.0]], 2, False, "kind"),
        (np.zeros((0, 1)), 2, False, "rows"),
        (np.zeros((0, 1)), 0, False, "rows"),
        (F4, 0, False, "Nsel"),
        (F4, 2.0, False, "Nsel"),
        (F4, False, False, "Nsel"),
        (F4, np.int64(2), False, "Nsel"),
        (F4, None, False, "Nsel"),
    ],
)
def test_frame_messages(name, fitnv, nsel, parallel, key):
    np.random.seed(18)
    before = next_seed()
    with raises_msg(name, key):
        OPERATORS[name](fitnv, nsel, None, parallel)
    assert next_seed() == before


@pytest.mark.parametrize("name", ["copypick", "crownpick"])
@pytest.mark.parametrize(
    "fitnv, nsel, key",
    [
        (0, 0, "int"),
        (False, 2, "int"),
        (np.ones(3), 0, "shape"),
        (4.0, 2, "kind"),
        (np.int64(4), 2, "kind"),
        (F4, 0, "Nsel"),
        (F4, 2.0, "Nsel"),
        (F4, np.int64(2), "Nsel"),
    ],
)
def test_copy_and_crown_messages(name, fitnv, nsel, key):
    np.random.seed(18)
    before = next_seed()
    with raises_msg(name, key):
        OPERATORS[name](fitnv, nsel, 1, 1)
    assert next_seed() == before


@pytest.mark.parametrize(
    "name, args, key",
    [
        ("duelpick", (col(*range(10)), 3), "divisible"),
        ("duelpick", (10, 20), "divisible"),
        ("permpick", (0, None), "int"),
        ("permpick", (False, 1), "int"),
        ("permpick", (np.ones((3, 2)), 1), "shape"),
        ("permpick", (np.int64(3), 0), "kind"),
        ("permpick", (3, 4), "permNsel"),
        ("permpick", (3, 0), "permNsel"),
        ("permpick", (3, False), "permNsel"),
        ("permpick", (3, 2.0), "permNsel"),
        ("permpick", (np.zeros((0, 1)), 1), "permNsel"),
        ("shiftpick", (5, None, None, 1), "Parallel"),
        ("shiftpick", ("bad", None, None, np.bool_(False)), "Parallel"),
        ("shiftpick", (0,), "int"),
        ("shiftpick", (False,), "int"),
        ("shiftpick", (np.ones(3),), "shape"),
        ("shiftpick", (np.zeros((0, 1)),), "rows"),
        ("shiftpick", (5.0,), "shiftKind"),
        ("shiftpick", (np.int64(5),), "shiftKind"),
        ("blindpick", (0, 0), "int"),
        ("blindpick", (False, 2), "int"),
        ("blindpick", (np.ones((2, 2)), 2), "shape"),
        ("blindpick", (np.int64(2), 2), "kind"),
        ("blindpick", (2, 0), "Nsel"),
        ("blindpick", (2, 2.0), "Nsel"),
    ],
)
def test_random_selection_messages(name, args, key):
    np.random.seed(19)
    before = next_seed()
    with raises_msg(name, key):
        OPERATORS[name](*args)
    assert next_seed() == before


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: blindpick(3), TypeError),
        (lambda: wheelpick(3), TypeError),
        (lambda: tour(3, 2, 2, False, 1), TypeError),
        (lambda: tour(3, 2, Tours=2), TypeError),
        (lambda: tour(F4, 2, "x"), ValueError),
        (lambda: tour(F4, 2, NAN), ValueError),
        (lambda: tour(F4, 2, -(2**40)), OverflowError),
        (lambda: wheelpick(col("a", "b", dtype=object), 2), ValueError),
        (lambda: wheelpick(col("a", 1, dtype=object), 2), TypeError),
        (lambda: copypick(col(True, False, dtype=bool), 2), TypeError),
        (lambda: permpick(2**31, 2), OverflowError),
    ],
)
def test_interpreter_and_numpy_errors(call, error):
    with pytest.raises(error):
        call()


# ------------------------------------------------ no individuals: refused


@pytest.mark.parametrize("name", ["wheelpick", "combpick", "duelpick", "tour", "keepbout", "copypick"])
def test_empty_column_is_refused_before_the_seed(name):
    # Isolated: without the check these divide by zero, loop forever or read
    # before their buffers.
    proc = run_isolated(
        f"""
        import numpy as np
        from vemdar.core.{name} import {name}
        np.random.seed(1)
        state = np.random.get_state()[1].copy()
        for nsel in (1, 3):
            try:
                {name}(np.zeros((0, 1)), nsel)
            except RuntimeError as e:
                print(e)
        print((np.random.get_state()[1] == state).all())
        """,
        timeout=60,
    )
    assert proc.returncode == 0, proc.stderr
    line = f"error in {name}: {TEXT['rows']}"
    assert proc.stdout.splitlines() == [line, line, "True"]


# --------------------------------------------------------------- selecting


@pytest.mark.parametrize(
    "fitnv, nsel, count",
    [
        (10, None, 10),
        (10, 0.25, 3),
        (10, 1, 1),
        (10, 2.5, 3),
        (10, 0.95, 10),
        (10, 1e-9, 1),
        (10, 25, 25),
        (True, None, 1),
        (col(1, 2, 3), 0.5, 2),
        (np.zeros((0, 1)), 0.5, 0),
    ],
)
def test_selecting_counts(monkeypatch, fitnv, nsel, count):
    calls = []
    monkeypatch.setattr(selecting_module, "wheelpick", lambda *a, **k: calls.append((a, k)) or "result")
    assert selecting("wheelpick", fitnv, nsel) == "result"
    ((args, kwargs),) = calls
    assert kwargs == {} and len(args) == 4
    assert args[0] is fitnv and type(args[1]) is int and args[1] == count
    assert args[2] is None and args[3] is False


@pytest.mark.parametrize("name", sorted(OPERATORS))
def test_selecting_reaches_each_operator(monkeypatch, name):
    calls = []
    monkeypatch.setattr(selecting_module, name, lambda *a: calls.append(a) or name)
    spare = object()
    assert selecting(name, F4, 3, spare, True) == name
    assert calls == [(F4, 3, spare, True)]
    assert calls[0][0] is F4 and calls[0][2] is spare


def test_selecting_passes_none_parallel_as_false(monkeypatch):
    calls = []
    monkeypatch.setattr(selecting_module, "tour", lambda *a: calls.append(a))
    selecting("tour", 4, None, None, None)
    assert calls == [(4, 4, None, False)] and calls[0][3] is False


@pytest.mark.parametrize(
    "name, args",
    [
        ("wheelpick", (F10, 0.5, None, True)),
        ("combpick", (F10, 7, None, False)),
        ("duelpick", (F10, 5, None, False)),
        ("tour", (F10, 6, 3, True)),
        ("keepbout", (F10, 6, None, False)),
        ("copypick", (F10, 12, None, True)),
        ("crownpick", (F10, 3, None, False)),
        ("permpick", (F10, 4, None, False)),
        ("shiftpick", (F10, 3, None, True)),
        ("blindpick", (F10, 0.3, None, False)),
    ],
)
def test_selecting_matches_direct_calls(name, args):
    fitnv, nsel, params2, parallel = args
    count = int(np.ceil(nsel)) if nsel >= 1 else int(np.ceil(len(fitnv) * nsel))
    np.random.seed(20)
    got, direct = replay(lambda: selecting(name, fitnv, nsel, params2, parallel),
                         lambda: np.random.seed(20) or OPERATORS[name](fitnv, count, params2, parallel))
    assert same(got, direct)


def test_selecting_examples():
    # shiftpick ignores the count: all ten indices, rotated
    np.random.seed(1)
    seed = next_seed()
    assert same(selecting("shiftpick", 10, 3), ref_shift(10, seed))
    # Parallel reaches the operator: per-pick seeding changes tour's picks
    results = {}
    for parallel in (True, False):
        np.random.seed(1)
        seed = next_seed()
        got, ref = replay(lambda: selecting("tour", F10, 4, 3, parallel),
                          lambda: ref_tour(F10, 4, 3, seed, parallel))
        assert same(got, ref)
        results[parallel] = got
    assert not same(results[True], results[False])


@pytest.mark.parametrize(
    "args, key",
    [
        (("tour", 4, None, None, 1), "Parallel"),
        (("nope", "bad", -1, None, 0), "Parallel"),
        (("tour", 0), "int"),
        (("nope", False, -1), "int"),
        (("tour", np.ones(3)), "shape"),
        (("tour", np.ones((3, 2))), "shape"),
        (("tour", 10.0), "kind"),
        (("tour", np.int64(10)), "kind"),
        (("tour", 4, 0), "NSel"),
        (("nope", 4, -0.5), "NSel"),
        (("tour", np.zeros((0, 1))), "NSel"),
    ],
)
def test_selecting_messages(args, key):
    np.random.seed(21)
    before = next_seed()
    with raises_msg("selecting", key):
        selecting(*args)
    assert next_seed() == before


@pytest.mark.parametrize(
    "name, error",
    [
        ("nope", AttributeError),
        ("np", AttributeError),
        ("sys", AttributeError),
        ("selecting", AttributeError),
        ("__name__", AttributeError),
        ("__doc__", AttributeError),
        ("Tour", AttributeError),
        ("tour\udc80", AttributeError),
        (5, TypeError),
        (None, TypeError),
        (b"tour", TypeError),
    ],
)
def test_dispatchers_look_up_only_the_operators(name, error):
    with pytest.raises(error):
        selecting(name, 4, 2)
    with pytest.raises(error):
        herdpick(name, [col(1, 2)], 2)


class Name(str):
    pass


def test_dispatchers_accept_str_subclasses():
    np.random.seed(2)
    a, b = replay(lambda: selecting(Name("tour"), F10, 4), lambda: np.random.seed(2) or tour(F10, 4))
    assert same(a, b)
    assert herdpick(Name("crownpick"), [col(1, 2)], 2) == [[1, 1]]


def test_selecting_passes_operator_errors_through():
    with raises_msg("duelpick", "divisible"):
        selecting("duelpick", 10, 3)
    with raises_msg("tour", "rows"):
        selecting("tour", np.zeros((0, 1)), 0.5)


def test_dispatcher_import_needs_its_operators():
    proc = run_isolated(
        """
        import sys, types
        sys.modules["vemdar.core.tour"] = types.ModuleType("vemdar.core.tour")
        try:
            import vemdar.core.selecting
        except ImportError as e:
            print(e)
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "cannot import name 'tour' from 'vemdar.core.tour'"


# ---------------------------------------------------------------- herdpick


class Spy:
    """An operator stand-in: records its calls and answers from a table."""

    def __init__(self, *answers):
        self.calls, self.answers = [], list(answers)

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return np.array(self.answers.pop(0))


@pytest.mark.parametrize(
    "separate, expected",
    [(False, [[0, 1], [2, 3]]), (True, [[0, 1], [0, 1]])],
)
def test_herdpick_splits(monkeypatch, separate, expected):
    spy = Spy([0, 1, 2, 3])
    monkeypatch.setattr(herdpick_module, "tour", spy)
    subs = [col(1, 2), col(3, 4)]
    assert herdpick("tour", subs, None, None, separate) == expected
    ((args, kwargs),) = spy.calls
    assert kwargs == {} and len(args) == 2
    assert same(args[0], np.vstack(subs)) and args[1] == 4 and type(args[1]) is int


@pytest.mark.parametrize("separate", [True, False])
def test_herdpick_gives_missed_subpopulations_their_minimum(monkeypatch, separate):
    subs = [col(*range(3)), col(*range(10)), col(*range(4))]
    # joint picks: sub-population 0 gets one (in stacked order 2), 2 none
    spy = Spy([2], [9, 2, 7], [1, 3])
    monkeypatch.setattr(herdpick_module, "permpick", spy)
    got = herdpick("permpick", subs, 4, 3, separate)
    assert [c[0][1] for c in spy.calls] == [9, 3, 3]  # total raised to the minimums' sum
    assert spy.calls[1][0][0] is subs[1] and spy.calls[2][0][0] is subs[2]
    if separate:
        assert got == [[2], [9, 2, 7], [1, 3]]
    else:
        assert got == [[2], [3 + 9, 3 + 2, 3 + 7], [13 + 1, 13 + 3]]


class AsIs(Spy):
    """A Spy whose answers are returned as they are (any type, dtype, layout)."""

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return self.answers.pop(0)


def ref_split(joint, subs, owns, separate):
    """The split as NumPy does it: where of the two comparisons, indexing,
    subtraction, the slice of arange for own picks, tolist."""
    indices = np.arange(sum(len(sub) for sub in subs))
    owns, out, idx = iter(owns), [], 0
    for sub in subs:
        popsize = len(sub)
        if popsize == 0:
            out.append([])
            continue
        first, last = indices[idx], indices[idx + popsize - 1]
        picks = joint[np.where((joint >= first) & (joint <= last))[0]]
        if separate:
            picks = picks - first
        if len(picks) == 0:
            picks = next(owns)
            if not separate:
                picks = indices[idx:idx + popsize][picks]
        out.append(picks.tolist())
        idx += popsize
    return out


def strided(values, dtype=np.int64):
    wide = np.zeros(2 * len(values), dtype=dtype)
    wide[::2] = values
    return wide[::2]


SPLIT_JOINT = {
    # name: joint result of the operator (sub-populations of 2, 0, 3 and 1 rows)
    "int64": A([4, 0, 1, 1, 5, 9, -1, 2]),
    "int32": A([4, 0, 1, 1, 5], dtype=np.int32),
    "int16": A([4, 0, 1, 1, 5], dtype=np.int16),
    "uint8": A([4, 0, 5, 3], dtype=np.uint8),
    "float": A([4.0, 0.0, 1.5, 5.0]),
    "strided": strided([4, 0, 1, 3]),
    "big-endian": A([4, 0, 1, 5], dtype=">i8"),
    "int64 subclass": A([4, 0, 1, 5]).view(type("Sub", (np.ndarray,), {})),
    "none lands": A([-3, 7]),
}
SPLIT_OWN = {
    # name: what every own selection answers (a 1-row sub-population's own
    # pick must be 0; negative picks count from the end, as NumPy indexes)
    "int64": A([0]),
    "int32": A([0, 0], dtype=np.int32),
    "negative": A([-1]),
    "int16": A([0], dtype=np.int16),
    "bool": A([True]),
}


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("own", SPLIT_OWN.values(), ids=SPLIT_OWN)
@pytest.mark.parametrize("joint", SPLIT_JOINT.values(), ids=SPLIT_JOINT)
def test_herdpick_split_matches_numpy(monkeypatch, joint, own, separate):
    subs = [col(1, 2), np.zeros((0, 1)), col(3, 4, 5), col(6)]
    spy = AsIs(joint, *[own] * len(subs))
    monkeypatch.setattr(herdpick_module, "tour", spy)
    try:
        expected = ref_split(joint, subs, [own] * len(subs), separate)
    except IndexError:
        with pytest.raises(IndexError):
            herdpick("tour", subs, None, 1, separate)
        return
    got = herdpick("tour", subs, None, 1, separate)
    assert got == expected
    assert [[type(i) for i in g] for g in got] == [[type(i) for i in g] for g in expected]


@pytest.mark.parametrize("separate", [True, False])
def test_herdpick_split_reads_the_joint_result_as_it_stands(monkeypatch, separate):
    # an operator's own selection that rewrites the joint result in place:
    # the sub-populations after it are split from what it holds then
    joint = A([0, 1, 5])

    def operator(fitnv, count):
        if len(fitnv) == 6:
            return joint
        joint[:] = [4, 4, 4]
        return A([1])

    monkeypatch.setattr(herdpick_module, "tour", operator)
    got = herdpick("tour", [col(1, 2), col(3, 4), col(5, 6)], None, 1, separate)
    assert got == ([[0, 1], [1], [0, 0, 0]] if separate else [[0, 1], [3], [4, 4, 4]])


@pytest.mark.parametrize("joint, own, error", [
    ([0, 1], A([0]), TypeError),
    (A([9]), A([3]), IndexError),
    (A([9]), A([0.0]), IndexError),
])
def test_herdpick_split_errors_come_from_numpy(monkeypatch, joint, own, error):
    monkeypatch.setattr(herdpick_module, "tour", AsIs(joint, own, own))
    with pytest.raises(error):
        herdpick("tour", [col(1, 2), col(3)], None, 1, False)


def test_herdpick_joint_picks_outside_every_population_are_dropped(monkeypatch):
    spy = Spy([5, 1, 1, -1, 0], [0])
    monkeypatch.setattr(herdpick_module, "wheelpick", spy)
    assert herdpick("wheelpick", [col(1, 2), col(1, 2)], 2, 1) == [[1, 1, 0], [0]]


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("where", [0, 1, 2])
def test_herdpick_empty_subpopulation_gets_empty_list(monkeypatch, separate, where):
    subs = [col(1, 2), col(3, 4, 5)]
    subs.insert(where, np.zeros((0, 1)))
    spy = Spy([0, 1, 2, 3, 4])
    monkeypatch.setattr(herdpick_module, "tour", spy)
    got = herdpick("tour", subs, None, 1, separate)
    assert len(spy.calls) == 1  # no selection of its own for the empty one
    assert got[where] == []
    rest = [g for i, g in enumerate(got) if i != where]
    assert rest == ([[0, 1], [0, 1, 2]] if separate else [[0, 1], [2, 3, 4]])


def test_herdpick_empty_subpopulations_with_real_operators():
    for name in OPERATORS:
        if name == "duelpick":
            continue
        got = herdpick(name, [np.zeros((0, 1)), col(1, 5, 2), np.zeros((0, 1))], 3, 1, False)
        assert got[0] == [] and got[2] == [] and all(0 <= i < 3 for i in got[1])


@pytest.mark.parametrize(
    "sizes, nsel, msel, total, minimums",
    [
        ([10, 10, 10], 0.05, None, 3, [1, 1, 1]),
        ([3, 10], None, 5, 13, [3, 5]),
        ([3, 10], 1, 0.25, 4, [1, 3]),
        ([3, 10], 2, 1, 2, [1, 1]),
        ([3, 10], 1, 2.5, 6, [3, 3]),
        ([3, 10], 1, np.float64(0.25), 4, [1, 3]),
        ([3, 10], 1, 2**60, 13, [3, 10]),
        ([3, 10], 2**53 + 1, 0.5, 2**53 + 1, [2, 5]),
        ([3, 10], np.int64(2**53 + 1), 0.5, 2**53 + 1, [2, 5]),
        ([3, 10], np.array(2**53 + 3), np.uint64(3), 2**53 + 3, [3, 3]),
        ([4, 7], 1.0000001, 0.3, 5, [2, 3]),
        ([4, 7], 0.0001, True, 2, [1, 1]),
    ],
)
def test_herdpick_counts(monkeypatch, sizes, nsel, msel, total, minimums):
    subs = [np.ones((s, 1)) for s in sizes]
    own = [list(range(m)) for m in minimums]
    spy = Spy([-1], *own)  # no joint pick lands anywhere: every minimum is asked for
    monkeypatch.setattr(herdpick_module, "blindpick", spy)
    got = herdpick("blindpick", subs, nsel, msel)
    assert spy.calls[0][0][1] == total
    assert [c[0][1] for c in spy.calls[1:]] == minimums
    assert all(type(c[0][1]) is int for c in spy.calls)
    assert got == own


def test_herdpick_with_real_operators():
    subs = [col(1, 2, 9), col(4, 8, 3, 3), col(7, 7)]
    # the total is raised to the minimums' sum, 6
    assert herdpick("crownpick", subs, 4, 2) == [[2] * 6, [1, 1], [0, 0]]
    assert herdpick("crownpick", subs, 4, 2, False) == [[2] * 6, [4, 4], [7, 7]]
    np.random.seed(3)
    got, joint = replay(lambda: herdpick("shiftpick", subs, 2),
                        lambda: np.random.seed(3) or shiftpick(np.vstack(subs), 3).tolist())
    bounds = [(0, 3), (3, 7), (7, 9)]
    assert got == [[i - lo for i in joint if lo <= i < hi] for lo, hi in bounds]
    assert [sorted(g) for g in got] == [[0, 1, 2], [0, 1, 2, 3], [0, 1]]


@pytest.mark.parametrize(
    "args, key",
    [
        (("tour", (col(1, 2),)), "FitnVs"),
        (("nope", "x", -1, -1, None), "FitnVs"),
        (("tour", [col(1, 2)], 0), "NSel"),
        (("nope", [col(1, 2)], -3, -1, None), "NSel"),
        (("tour", [col(1, 2)], 1, 0), "MSel"),
        (("nope", [col(1, 2)], 1, -0.5, 1), "MSel"),
        (("tour", [col(1, 2)], 1, 1, None), "Separate"),
        (("tour", [col(1, 2)], 1, 1, 0), "Separate"),
        (("nope", [col(1, 2)], 1, 1, 1), "Separate"),
        (("tour", [np.zeros((0, 1))]), "NSel"),
    ],
)
def test_herdpick_messages(args, key):
    np.random.seed(22)
    before = next_seed()
    with raises_msg("herdpick", key):
        herdpick(*args)
    assert next_seed() == before


@pytest.mark.parametrize(
    "args, error",
    [
        (("tour", []), ValueError),
        (("tour", [col(1, 2), np.ones((2, 2))]), ValueError),
        (("tour", [[[1.0], [2.0]]]), AttributeError),
        (("tour", [col(1, 2)], "x"), TypeError),
        (("tour", [col(1, 2)], NAN), ValueError),
    ],
)
def test_herdpick_interpreter_and_numpy_errors(args, error):
    with pytest.raises(error):
        herdpick(*args)


def test_herdpick_passes_operator_errors_through():
    with raises_msg("duelpick", "divisible"):
        herdpick("duelpick", [col(1, 2, 3)], 2)


# ------------------------------------------------------------ keywords


def test_keyword_arguments():
    np.random.seed(4)
    a = tour(F10, 5, 3, True)
    np.random.seed(4)
    assert same(tour(Parallel=True, Tour=3, Nsel=5, FitnV_N=F10), a)
    np.random.seed(4)
    a = selecting("wheelpick", F10, 3, None, True)
    np.random.seed(4)
    assert same(selecting(Parallel=True, NSel=3, FitnV_N=F10, SEL_F="wheelpick"), a)
    assert herdpick(SEL_F="crownpick", FitnVs=[F4], NSel=2, MSel=1, Separate=False) == [[1, 1]]
    with pytest.raises(TypeError):
        tour(F10, 5, Nsel=5)


@needs_address_limit
def test_count_beyond_32_bits_is_refused_before_building_its_column():
    # 2^31 equally fit individuals would need a 16 GB column of ones first
    proc = run_isolated(
        """
        import resource
        from vemdar.core.wheelpick import wheelpick
        from vemdar.core.combpick import combpick
        from vemdar.core.tour import tour
        from vemdar.core.keepbout import keepbout
        from vemdar.core.duelpick import duelpick
        resource.setrlimit(resource.RLIMIT_AS, (2 * 2**30, resource.getrlimit(resource.RLIMIT_AS)[1]))
        for op in (wheelpick, combpick, tour, keepbout, duelpick):
            try:
                op(2**31, 1)
            except Exception as e:
                print(op.__name__, type(e).__name__)
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.split() == [
        "wheelpick", "OverflowError", "combpick", "OverflowError", "tour", "OverflowError",
        "keepbout", "OverflowError", "duelpick", "OverflowError",
    ]
