"""Paired crossovers (two-point, single-point, shuffle, uniform, discrete) and
the frame they share with the differential-evolution crossovers: checks and
messages, pairing and global modes, gene segments, chromosome lists."""

import json
import re

import numpy as np
import pytest

from conftest import CRand, next_seed, raises_error, run_isolated, same, seed_after_one_draw, snapshot
from vemdar.core.coinweave import coinweave
from vemdar.core.deckrunweave import deckrunweave
from vemdar.core.deckweave import deckweave
from vemdar.core.duoweave import duoweave
from vemdar.core.flatweave import flatweave
from vemdar.core.monoweave import monoweave
from vemdar.core.pickblend import pickblend
from vemdar.core.runweave import runweave
from weave_reference import DEFAULT_RATE, check_replay, replay

crand = CRand()
NAN = float("nan")

PAIRED = {f.__name__: f for f in (duoweave, monoweave, deckweave, flatweave, pickblend)}
DE = {f.__name__: f for f in (runweave, deckrunweave, coinweave)}
ALL = {**PAIRED, **DE}
MIRRORED = ("duoweave", "monoweave", "deckweave", "flatweave", "runweave", "deckrunweave", "coinweave")


def population(nind, lind, dtype=np.float64):
    """Every gene distinct and telling its origin: row * 1000 + column."""
    values = np.arange(nind)[:, None] * 1000 + np.arange(lind)[None, :]
    return (values + (0.5 if dtype == np.float64 else 0)).astype(dtype)


GENE_IDS = {
    "genes": None,
    # three segments, not adjacent; entries past the sixth gene are not read
    "segments": np.array([3, 3, 1, 2, 1, 2, 9, 0], dtype=np.int32),
    "one segment": np.full(6, 4, dtype=np.int32),
    # each gene its own segment, identifiers descending; floats truncated
    "distinct floats": np.array([5.9, 4.2, 3.0, 2.7, 1.0, -0.5]),
    # negative identifiers order before the others: segments {3}, {0, 2}, {5}, {1, 4}
    "negative int64": np.array([-2, 7, -2, -9, 7, 0], dtype=np.int64),
}
MODES = {"both children": False, "first children": True, "global 3": 3, "global above Nind": 50}
RATES = (0.0, 0.45, 1.0, NAN)


# ------------------------------------------------------------ C replays


@pytest.mark.parametrize("parallel", [False, True], ids=["seeded once", "per pair"])
@pytest.mark.parametrize("gene_id", GENE_IDS, ids=list(GENE_IDS))
@pytest.mark.parametrize("half_n", MODES.values(), ids=list(MODES))
@pytest.mark.parametrize("name", PAIRED)
def test_replays(name, half_n, gene_id, parallel):
    for dtype in (np.float64, np.int64):
        for pc in RATES:
            check_replay(PAIRED[name], population(7, 6, dtype), pc, half_n, GENE_IDS[gene_id], parallel)


SHAPES = {"no rows": (0, 6), "one pair": (2, 6), "odd three": (3, 4), "two genes": (4, 2), "wide": (6, 40)}


@pytest.mark.parametrize("shape", SHAPES.values(), ids=list(SHAPES))
@pytest.mark.parametrize("name", ALL)
def test_replays_of_shapes(name, shape):
    pop = population(*shape, dtype=np.int32)
    gene_id = np.arange(shape[1]) % 3
    for half_n in (False, True, 2):
        for parallel in (False, True):
            for ids in (None, gene_id):
                check_replay(ALL[name], pop, 0.6, half_n, ids, parallel)


def test_replay_reference_examples():
    """The reference against worked examples, so that the replays rest on
    more than the code they check."""
    from weave_reference import Kids, SinglePoint, TwoPoint, Units

    a, b = np.array([0, 1, 2, 3, 4]), np.array([10, 11, 12, 13, 14])
    kids = Kids(a, b, Units(5))
    for k in (1, 2, 3):
        kids.swap(k)
    assert kids.c1.tolist() == [0, 11, 12, 13, 4] and kids.c2.tolist() == [10, 1, 2, 3, 14]
    assert Units(5, np.array([3, 3, 1, 2, 1])).members == [[2, 4], [3], [0, 1]]
    assert Units(4, np.array([2, 1, 2, 1])).members == [[1, 3], [0, 2]]
    assert Units(6, np.array([3, 3, 1, 1, 2, 2])).members == [[2, 3], [4, 5], [0, 1]]
    assert TwoPoint.sort_based and SinglePoint.sort_based


# ---------------------------------------------------------- invariants


def origins(rows):
    rows = np.asarray(rows, dtype=np.int64)
    assert (rows % 1000 == np.arange(rows.shape[1])).all(), "a gene changed position"
    return rows // 1000


@pytest.mark.parametrize("gene_id", [None, np.array([0, 1, 0, 2, 2, 1, 3, 0, 4, 4])], ids=["genes", "segments"])
@pytest.mark.parametrize("name", ALL)
def test_children_hold_their_parents_genes(name, gene_id):
    nind, lind = 41, 10
    h = nind // 2
    for dtype in (np.float64, np.int32):
        pop = population(nind, lind, dtype)
        for pc in (0.3, 0.8):
            full = origins(ALL[name](pop, pc, False, gene_id, True))
            first, second = full[:h], full[h : 2 * h]
            mine, other = np.arange(h)[:, None], np.arange(h, 2 * h)[:, None]
            assert np.isin(first - mine, [0, h]).all() and np.isin(second - other, [0, -h]).all()
            if name in MIRRORED:
                assert (first + second == mine + other).all()
            assert (full[-1] == nind - 1).all()  # the odd last row
            if gene_id is not None:  # a segment moves whole
                for seg in np.unique(gene_id):
                    cols = full[:, gene_id == seg]
                    assert (cols == cols[:, :1]).all()
            offspring = origins(ALL[name](pop, pc, 30, gene_id, False))
            if name not in ("flatweave", "pickblend"):
                assert all(len(set(row)) <= 2 for row in offspring)


def exchanged(name, lind, pc, gene_id=None, half_n=True):
    """Per first child, the sorted positions taken from the second parent."""
    pop = population(60, lind, np.int32)
    kids = origins(PAIRED.get(name, DE.get(name))(pop, pc, half_n, gene_id, False))
    return [np.flatnonzero(row >= 30) for row in kids]


def test_family_shapes_of_the_exchange():
    for cols in exchanged("duoweave", 9, 1.0):  # one run from lo to hi
        assert len(cols) >= 1 and (np.diff(cols) == 1).all()
    for cols in exchanged("monoweave", 9, 1.0):  # a tail, never position 0
        assert 1 <= cols[0] and cols[-1] == 8 and (np.diff(cols) == 1).all()
    for cols in exchanged("deckweave", 9, 1.0):  # each child keeps a gene of each parent
        assert 1 <= len(cols) <= 8
    for cols in exchanged("runweave", 9, 0.5):  # one cyclic run
        assert 1 <= len(cols) and np.count_nonzero(np.diff(np.r_[cols, cols[0] + 9]) != 1) <= 1
    for name in ("coinweave", "deckrunweave"):
        assert all(len(cols) >= 1 for cols in exchanged(name, 9, 0.0))
    # over segments: the single-point tail is the segments of the largest identifiers
    for cols in exchanged("monoweave", 6, 1.0, np.array([3, 3, 1, 1, 2, 2])):
        assert cols.tolist() in ([0, 1], [0, 1, 4, 5])


@pytest.mark.parametrize("name", ["duoweave", "monoweave", "deckweave"])
def test_rate_zero_copies_the_parents(name):
    pop = population(9, 5)
    assert same(PAIRED[name](pop, 0, False), pop)
    assert same(PAIRED[name](pop, 0, True), pop[:4])


@pytest.mark.parametrize("name", ["flatweave", "pickblend"])
def test_rate_one_exchanges_every_gene(name):
    pop = population(8, 5)
    got = PAIRED[name](pop, 1, False, np.array([1, 2, 1, 3, 3]))
    assert same(got, np.vstack([pop[4:], pop[:4]]))


def test_discrete_matches_uniform_for_first_children_and_global_mode():
    pop = population(9, 7)
    for half_n in (True, 4):
        for parallel in (False, True):
            for gene_id in (None, np.array([1, 2, 1, 3, 3, 2, 1])):
                np.random.seed(8)
                a = pickblend(pop, 0.4, half_n, gene_id, parallel)
                np.random.seed(8)
                assert same(flatweave(pop, 0.4, half_n, gene_id, parallel), a)
    # both children: each discrete child draws its own genes, the uniform children mirror each other
    discrete = check_replay(pickblend, pop, 0.4, False, None, False, np_seed=8)
    uniform = check_replay(flatweave, pop, 0.4, False, None, False, np_seed=8)
    assert not same(uniform, discrete)


@pytest.mark.parametrize("name", ALL)
def test_per_pair_seeding_makes_a_pair_independent_of_the_others(name):
    pop = population(10, 6)  # pair 0: rows 0 and 5
    other = population(14, 6) + 0.25  # pair 0: rows 0 and 7
    other[[0, 7]] = pop[[0, 5]]
    np.random.seed(2)
    a = ALL[name](pop, 0.5, False, None, True)
    np.random.seed(2)
    b = ALL[name](other, 0.5, False, None, True)
    assert same(a[[0, 5]], b[[0, 7]])


def test_element_types_agree():
    """float64 and int32 routines draw alike (coinweave's per-pair seeds
    apart, see the differential-evolution tests)."""
    pop = population(11, 5, np.int32)
    for name, func in ALL.items():
        for half_n in (False, True, 6):
            for parallel in (False, True):
                if name == "coinweave" and parallel and half_n in (False, True):
                    continue
                np.random.seed(1)
                whole = func(pop, 0.5, half_n, None, parallel)
                np.random.seed(1)
                real = func(pop.astype(float), 0.5, half_n, None, parallel)
                assert same(whole.astype(float), real)


# ------------------------------------------------------ chromosome lists


def index_matrix(nind, count):
    return np.tile(np.arange(nind, dtype=np.int32)[:, None], (1, count))


@pytest.mark.parametrize("half_n", [False, True, 3], ids=["both children", "first children", "global"])
@pytest.mark.parametrize("name", ALL)
def test_list_path_is_the_crossing_of_an_index_matrix(name, half_n):
    func = ALL[name]
    chroms = [population(5, 4), np.arange(5, dtype=np.int64)[:, None] * 7, np.ones((6, 2, 2), dtype=bool)]
    chroms[2][1] = False
    before = snapshot([chroms])
    for parallel in (False, True):
        np.random.seed(6)
        got = func(chroms, 0.6, half_n, np.zeros((2, 2)), parallel)  # GeneID never read
        np.random.seed(6)
        idx = func(index_matrix(5, 3), 0.6, half_n, None, parallel)
        assert type(got) is list and len(got) == 3
        for i, chrom in enumerate(chroms):
            assert same(got[i], chrom[idx[:, i]])
    assert same(chroms, before[0])


@pytest.mark.parametrize("name", ALL)
def test_list_of_one_individual_is_a_shallow_copy(name):
    chroms = [np.ones((1, 3)), np.zeros((1, 2), dtype=np.int16)]
    np.random.seed(3)
    got = ALL[name](chroms, 0.5, 4)
    assert type(got) is list and got is not chroms and all(g is c for g, c in zip(got, chroms))
    assert next_seed() == seed_after_one_draw(3)
    assert ALL[name]([population(0, 3)], 0.5, False)[0].shape == (0, 3)


def test_list_subclass_and_two_chromosomes_exchange_whole_rows():
    class Chroms(list):
        pass

    a, b = np.array([[1, 2, 3], [4, 5, 6]]), np.array([[7, 8, 9], [10, 11, 12]])
    got = monoweave(Chroms([a, b]), 1.0)  # the tail is always the second chromosome
    assert same(got[0], a) and same(got[1], b[[1, 0]])


# -------------------------------------------------------------- results


@pytest.mark.parametrize("name", ALL)
def test_result_types_and_rows(name):
    func = ALL[name]
    five = population(5, 3)
    assert func(five, 0.5, True).shape == (2, 3)
    assert func(five, 0.5, False).shape == (5, 3)
    assert func(five, 0.5, None).shape == (5, 3)
    assert func(five, 0.5, 7).shape == (5, 3)
    assert func(five, 0.5, 2).shape == (2, 3)
    assert func(five, 0.5, 1).shape == (1, 3)
    assert func(population(0, 3), 0.5, 4).shape == (0, 3)
    assert func(five.astype(np.int64), 0.5).dtype == np.int32
    assert func(five.astype(np.int32), 0.5).dtype == np.int32
    wrapped = func(np.full((2, 2), 2**32 + 5, dtype=np.int64), 0.5)
    assert (wrapped == 5).all()
    np.random.seed(4)
    fortran = func(np.asfortranarray(five), 0.5, False, np.array([1, 2, 1]))
    np.random.seed(4)
    assert same(fortran, func(five, 0.5, False, np.array([1, 2, 1])))


def c_generator_untouched(c_seed):
    """Whether the C generator still stands right after srand(c_seed)."""
    value = crand.rand()
    crand.seed(c_seed)
    return value == crand.rand()


@pytest.mark.parametrize("name", ALL)
def test_one_row_is_returned_as_a_copy(name):
    for row in (np.ones((1, 3), dtype=np.float32), np.array([[True, False]]), np.array([[2**40, 3]])):
        for half_n, gene_id in ((True, None), (3, np.zeros((2, 2))), (False, "not read")):
            np.random.seed(9)
            crand.seed(99)
            got = ALL[name](row, 0.5, half_n, gene_id, True)
            assert same(got, row) and got is not row
            assert c_generator_untouched(99)
            assert next_seed() == seed_after_one_draw(9)


UNSUPPORTED = {
    "float32": np.float32,
    "bool": bool,
    "uint8": np.uint8,
    "int16": np.int16,
    "big-endian float64": ">f8",
    "complex": complex,
}


@pytest.mark.parametrize("dtype", UNSUPPORTED.values(), ids=list(UNSUPPORTED))
@pytest.mark.parametrize("name", ALL)
def test_other_element_types_give_none_after_the_seed(name, dtype):
    for half_n in (False, 3):
        np.random.seed(7)
        crand.seed(5)
        assert ALL[name](np.ones((4, 3), dtype=dtype), 0.5, half_n, np.zeros((2, 2)), False) is None
        assert c_generator_untouched(5)
        assert next_seed() == seed_after_one_draw(7)


@pytest.mark.parametrize("name", ALL)
def test_defaults_and_keywords(name):
    func = ALL[name]
    rate = "RecOpt" if name == "pickblend" else "XOVR"
    pop = population(6, 4)
    np.random.seed(1)
    a = func(pop)
    np.random.seed(1)
    b = func(pop, DEFAULT_RATE[name], False, None, False)
    np.random.seed(1)
    c = func(Parallel=None, GeneID=None, Half_N=None, **{rate: None}, OldChrom=pop)
    assert same(a, b) and same(a, c)
    wrong = "XOVR" if name == "pickblend" else "RecOpt"
    with pytest.raises(TypeError):
        func(pop, **{wrong: 0.5})
    with pytest.raises(TypeError):
        func(pop, 0.5, **{rate: 0.5})
    with pytest.raises(TypeError):
        func()
    with pytest.raises(TypeError):
        func(pop, 0.5, False, None, False, None)


# ------------------------------------------------------------- messages

TEXT = {
    "XOVR": "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)",
    "RecOpt": "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)",
    "Parallel, ": "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)",
    "Parallel,": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    "Half_N": "Half_N error. (传入参数Half_N有误，详见API文档。)",
    "empty": "There must be one or more Chroms in OldChroms list. (OldChroms所包含的染色体矩阵个数不能为0。)",
    "GeneID": "GeneID must be a vector whose length is equal to the length of chromosome. "
    "(基因段标识GeneID必须是长度与染色体长度相等的向量。)",
}
RATE_TEXT = {name: "RecOpt" if name == "pickblend" else "XOVR" for name in ALL}
PARALLEL_TEXT = {name: "Parallel, " if name in ("duoweave", "pickblend", "runweave") else "Parallel," for name in ALL}


def raises_msg(name, key):
    return raises_error(name, TEXT[key])


CHECKS = [
    # (id, rate, Half_N, Parallel, which message)
    ("rate above 1", 1.0000001, False, False, "rate"),
    ("rate below 0", -0.1, False, False, "rate"),
    ("rate out of range in the global mode", 2, 3, False, "rate"),
    ("rate array above 1", np.array([1.5]), False, False, "rate"),
    ("Parallel 1", 0.5, False, 1, "Parallel"),
    ("Parallel 0", 0.5, False, 0, "Parallel"),
    ("Parallel numpy bool", 0.5, False, np.bool_(True), "Parallel"),
    ("Half_N 0", 0.5, 0, False, "Half_N"),
    ("Half_N negative", 0.5, -3, False, "Half_N"),
    ("Half_N float", 0.5, 2.0, False, "Half_N"),
    ("Half_N str", 0.5, "2", False, "Half_N"),
    ("Half_N numpy int", 0.5, np.int64(2), False, "Half_N"),
    ("rate before Half_N", 3, "x", False, "rate"),
    ("Parallel before Half_N", 0.5, 0, "yes", "Parallel"),
    # deckrunweave checks Parallel before the rate
    ("rate and Parallel", -1, False, 1, "rate or Parallel"),
]


@pytest.mark.parametrize("rate, half_n, parallel, which", [c[1:] for c in CHECKS], ids=[c[0] for c in CHECKS])
@pytest.mark.parametrize("name", ALL)
def test_check_messages_in_order(name, rate, half_n, parallel, which):
    if which == "rate or Parallel":
        which = "Parallel" if name == "deckrunweave" else "rate"
    key = {"rate": RATE_TEXT[name], "Parallel": PARALLEL_TEXT[name], "Half_N": "Half_N"}[which]
    args = [population(4, 3), rate, half_n, np.array([1, 1, 2]), parallel]
    before = snapshot(args)
    np.random.seed(5)
    seed = next_seed()
    with raises_msg(name, key):
        ALL[name](*args)
    assert next_seed() == seed  # no seed drawn
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize("name", ALL)
def test_rates_that_pass(name):
    for rate in (0, 1, True, False, 0.0, np.float64(0.3), np.int64(1), NAN, np.array(0.5)):
        assert ALL[name](population(4, 3), rate).shape == (4, 3)


@pytest.mark.parametrize("name", ALL)
def test_uncomparable_rate_is_a_type_error(name):
    np.random.seed(5)
    seed = next_seed()
    with pytest.raises(TypeError):
        ALL[name](population(4, 3), "0.5")
    if name == "deckrunweave":
        with raises_msg(name, PARALLEL_TEXT[name]):
            ALL[name](population(4, 3), "0.5", False, None, 1)
    else:
        with pytest.raises(TypeError):
            ALL[name](population(4, 3), "0.5", False, None, 1)
    with pytest.raises(ValueError):  # the truth value of a two-element comparison
        ALL[name](population(4, 3), np.array([0.5, 0.5]))
    assert next_seed() == seed


AFTER_SEED = [
    # (id, OldChrom, GeneID, exception, message key)
    ("empty list", [], None, RuntimeError, "empty"),
    ("GeneID shorter than the chromosome", population(4, 3), np.array([1, 2]), RuntimeError, "GeneID"),
    ("GeneID empty", population(4, 3), np.array([], dtype=np.int32), RuntimeError, "GeneID"),
    ("GeneID two-dimensional", population(4, 3), np.ones((1, 3)), ValueError, None),
    ("GeneID zero-dimensional", population(4, 3), np.array(1), ValueError, None),
    ("GeneID not an array", population(4, 3), [1, 1, 2], AttributeError, None),
    ("OldChrom one-dimensional", np.ones(4), None, IndexError, None),
    ("OldChrom zero-dimensional", np.array(2.0), None, IndexError, None),
    ("OldChrom three-dimensional", np.ones((4, 3, 2)), None, ValueError, None),
    ("OldChrom a tuple", ((1.0, 2.0), (3.0, 4.0)), None, AttributeError, None),
    ("list of zero-dimensional arrays", [np.array(1.0), np.array(2.0)], None, IndexError, None),
    ("list with a short matrix", [np.ones((4, 2)), np.ones((1, 2))], None, IndexError, None),
    ("list of nested lists", [[[1, 2], [3, 4]]], None, AttributeError, None),
]


@pytest.mark.parametrize(
    "chrom, gene_id, error, key", [c[1:] for c in AFTER_SEED], ids=[c[0] for c in AFTER_SEED]
)
@pytest.mark.parametrize("name", ALL)
def test_failures_after_the_seed_draw(name, chrom, gene_id, error, key):
    before = snapshot([chrom, gene_id])
    match = "^" + re.escape(f"error in {name}: {TEXT[key]}") + "$" if key else None
    np.random.seed(5)
    with pytest.raises(error, match=match):
        # pc 1 with a short matrix in a list: its row index 1 is reached
        ALL[name](chrom, 1.0, False, gene_id, False)
    assert next_seed() == seed_after_one_draw(5)
    assert same(chrom, before[0]) and same(gene_id, before[1])


def test_gene_id_checks_happen_where_identifiers_are_used():
    pop = population(4, 3)
    for name, func in ALL.items():
        assert func([pop, pop], 0.5, False, np.array([1])) is not None  # lists never read GeneID
        assert func(pop.astype(np.float32), 0.5, False, np.array([1])) is None
        assert func(pop[:1], 0.5, False, np.array([1])).shape == (1, 3)
        with raises_msg(name, "GeneID"):
            func(pop, 0.5, 2, np.array([1, 2]))
        with pytest.raises(ValueError, match=re.escape("Buffer has wrong number of dimensions (expected 1, got 2)")):
            func(pop, 0.5, True, np.ones((3, 1)))
        with pytest.raises(ValueError, match=re.escape("Buffer has wrong number of dimensions (expected 1, got 0)")):
            func(pop, 0.5, True, np.array(7))


def test_caller_gene_id_keeps_its_order():
    gene_id = np.array([3, 3, 1, 2, 1, 2], dtype=np.int32)
    for func in ALL.values():
        func(population(6, 6), 0.5, False, gene_id)
        assert gene_id.tolist() == [3, 3, 1, 2, 1, 2]


# --------------------------------------------- chromosomes too short to cut

SHORT_CASES = [
    # (module, rows, genes, Half_N, GeneID)
    (name, rows, lind, half_n, ids)
    for name, genes in {
        "duoweave": [0],
        "monoweave": [0, 1],
        "deckweave": [0, 1],
        "flatweave": [0, 1],
        "pickblend": [0, 1],
        "runweave": [0, 1],
        "deckrunweave": [0, 1],
        "coinweave": [0, 1],
    }.items()
    for lind in genes
    for rows in (0, 2, 5)
    for half_n in (False, True, 3)
    for ids in (None, list(range(lind)))
]


def test_chromosomes_too_short_to_cut():
    """Crossing pairs and global offspring with no possible cut: no draw
    modulo zero (which ended the process), children are copies of the parents,
    and only the crossing draws are taken.  Run in a fresh interpreter, so a
    regression fails this test instead of ending the run."""
    code = f"""
        import ctypes, importlib, json
        import numpy as np
        op = lambda name: getattr(importlib.import_module("vemdar.core." + name), name)
        libc = ctypes.CDLL(None)
        out = []
        for name, rows, lind, half_n, ids in {SHORT_CASES!r}:
            for parallel in (False, True):
                pop = (np.arange(rows * lind).reshape(rows, lind) * 10).astype(np.int32)
                np.random.seed(3)
                libc.srand(77)
                got = op(name)(pop, 1.0, half_n, None if ids is None else np.array(ids), parallel)
                out.append([got.shape, got.tolist(), [libc.rand() for _ in range(3)]])
        for name in ("monoweave", "deckweave"):
            np.random.seed(3)
            libc.srand(77)
            got = op(name)([np.arange(6).reshape(3, 2)], 1.0)
            out.append([got[0].tolist(), [libc.rand() for _ in range(3)]])
        print(json.dumps(out))
    """
    proc = run_isolated(code)
    assert proc.returncode == 0, proc.stderr
    results = iter(json.loads(proc.stdout))
    for name, rows, lind, half_n, ids in SHORT_CASES:
        for parallel in (False, True):
            shape, got, after = next(results)
            pop = (np.arange(rows * lind).reshape(rows, lind) * 10).astype(np.int32)
            np.random.seed(3)
            crand.seed(77)
            want = replay(name, pop, 1.0, half_n, None if ids is None else np.array(ids), parallel, next_seed())
            assert tuple(shape) == want.shape and got == want.tolist(), (name, rows, lind, half_n, ids)
            assert after == [crand.rand() for _ in range(3)], (name, rows, lind, half_n, ids, parallel)
    for name in ("monoweave", "deckweave"):
        got, after = next(results)
        assert got == [[0, 1], [2, 3], [4, 5]]  # the crossing pair stays as it was
        np.random.seed(3)
        crand.seed(next_seed())
        crand.rand()  # the crossing draw only
        assert after == [crand.rand() for _ in range(3)]


# ----------------------------------------------------------- help texts

# Titles, call forms and layout: tests/test_help.py.  Here what the family
# words its own way.


@pytest.mark.parametrize("name", ALL)
def test_help_texts(name):
    doc = ALL[name].__doc__
    assert ("\n参考文献:\n" in doc) == (name in ("deckweave", "pickblend", *DE))
    assert ("在全局交叉模式下该参数不起作用" in doc) == (name in PAIRED)
    assert "[1,1,1,2,2,3,3,3]" in doc
