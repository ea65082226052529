"""Differential mutation: diffjolt, replayed against the C generator on the
real-integer frame of test_mutation_real (widening, repair, rounding), with
the rest pool of its random donors."""


import numpy as np
import pytest

from conftest import bits_equal, next_seed, raises_error, same, seed_after_one_draw, snapshot, unit
from test_mutation_real import Frame, crand, replay_seeded, seeded
from vemdar.core.diffjolt import diffjolt

A = np.array

# --------------------------------------------------------------- reference


def ref_diff(chrom, field, xr, F, fix_type, mask, seed, parallel):
    f = Frame(field)
    chrom = np.asarray(chrom, dtype=np.float64)
    nind = chrom.shape[0]
    if F is None:
        f1 = f2 = -1.0
    elif isinstance(F, list):
        a, b = F[0], F[1]
        if a is None and b is None:
            f1 = f2 = -1.0
        else:
            a = b if a is None else a
            b = a if b is None else b
            f1, f2 = float(a), float(b)
    else:
        f1 = f2 = float(F)
    xr = [] if xr is None else xr
    nd = 5 if len(xr) >= 4 else 3
    donors = [np.asarray(xr[k], dtype=np.float64) if k < len(xr) and xr[k] is not None else None for k in range(nd)]
    masked = isinstance(mask, np.ndarray)
    targets = nind if mask is None else mask.shape[0] if masked else int(mask)
    exclude = targets == nind

    def donor_rows(w):
        pool, rest = {}, nind
        if exclude and any(d is None for d in donors):
            pool[w] = nind - 1
            rest = nind - 1
            if rest == 0:
                pool, rest = {}, 1
        rows = []
        for d in donors:
            if d is None:
                k = crand.rand() % rest
                drawn, last = pool.get(k, -1), pool.get(rest - 1, -1)
                pool[k] = rest - 1 if last == -1 else last
                rows.append(chrom[k if drawn == -1 else drawn])
                if rest == 1:
                    pool, rest = {}, nind
                else:
                    rest -= 1
            elif d.ndim == 1:
                rows.append(chrom[int(d[w])])
            else:
                rows.append(d[w])
        return [[float(v) for v in r] for r in rows]

    def factors():
        g1 = unit() if f1 < 0 else f1
        g2 = unit() if nd == 5 and f2 < 0 else f2
        return g1, g2

    def gene(x, j, g1, g2):
        if f.degenerate(j):
            v = f.lb[j]
        else:
            v = (x[1][j] - x[2][j]) * g1 + x[0][j]
            if nd == 5:
                v = (x[3][j] - x[4][j]) * g2 + v
            v = f.fix(j, fix_type, v)
        return f.finish(j, v)

    if masked:
        positions = np.flatnonzero(mask)
        out = np.empty(len(positions))

        def element(k):
            w, j = divmod(int(positions[k]), f.lind)
            rows = donor_rows(w)
            out[k] = gene(rows, j, *factors())

        seeded(len(positions), seed, parallel, element)
    else:
        out = np.empty((targets, f.lind))

        def row(i):
            rows = donor_rows(i)
            g1, g2 = factors()
            for j in range(f.lind):
                out[i, j] = gene(rows, j, g1, g2)

        seeded(targets, seed, parallel, row)
    return f.typed(out)


# ------------------------------------------------------------- test data

FIELD = A(
    [
        [0.0, -5.0, 1.0, 2.5, 4.0, -1.0],
        [10.0, 5.0, 3.0, 2.5, 4.0, 1.0],
        [0.0, 0.0, 1.0, 0.0, 1.0, 2.0],
    ]
)
NIND = 8


def population(nind=NIND, seed=0):
    return np.random.RandomState(seed).uniform(-6, 12, (nind, FIELD.shape[1]))


def idx(*values):
    return A(values)


def mat(rows, seed):
    return np.random.RandomState(seed).uniform(-8, 14, (rows, FIELD.shape[1]))


def mask_of(rows, seed, p=0.4):
    return np.random.RandomState(seed).rand(rows, FIELD.shape[1]) < p


CASES = {
    "random one difference": dict(xr=None, F=0.5),
    "random two differences": dict(xr=[None] * 4, F=0.7),
    "five random": dict(xr=[None] * 5, F=[0.3, 0.9]),
    "random factors": dict(xr=[], F=None),
    "random factors two": dict(xr=[None] * 5, F=[None, None]),
    "first factor None": dict(xr=[None] * 4, F=[None, 0.4]),
    "index donors": dict(xr=[idx(0, 1, 2, 3, 4, 5, 6, 7), idx(7, 6, 5, 4, 3, 2, 1, 0), np.arange(8) % 3], F=0.6),
    "index truncation": dict(xr=[A([7.9, -0.5, 2.2, 3, 4, 5, 6, 0.999])], F=1.5),
    "matrix donors": dict(xr=[mat(8, 1), mat(8, 2), mat(8, 3), mat(8, 4), mat(8, 5)], F=[0.5, 2.0]),
    "mixed donors": dict(xr=[idx(1, 1, 1, 1, 1, 1, 1, 1), None, mat(8, 6), None], F=None),
    "base given": dict(xr=[mat(8, 7)], F=0.9),
    "F zero": dict(xr=[None, idx(3, 3, 3, 3, 3, 3, 3, 3)], F=0),
    "fewer rows": dict(xr=[None, idx(0, 1, 2), None], F=0.5, mask=3),
    "more rows": dict(xr=[idx(*range(8), 0, 1, 2, 3), None, None, None, mat(12, 8)], F=0.5, mask=12),
    "one row": dict(xr=None, F=0.5, mask=True),
    "mask": dict(xr=None, F=0.8, mask=mask_of(8, 9)),
    "mask two differences": dict(xr=[None, None, mat(8, 10), None], F=None, mask=mask_of(8, 11)),
    "mask index read at its row": dict(xr=[A([2.0, 0, 1, 5, 6, 7, 3, 4])], F=0.5, mask=mask_of(8, 12, 0.7)),
    "mask other row count": dict(xr=[None, mat(5, 13)], F=0.5, mask=mask_of(5, 14, 0.6)),
    "mask all False": dict(xr=None, F=0.5, mask=np.zeros((8, 6), bool)),
}


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("fix_type", [1, 2, 3, 4])
@pytest.mark.parametrize("case", CASES)
def test_diffjolt_replays(case, fix_type, parallel):
    c = CASES[case]
    chrom = population()
    mask = c.get("mask")
    args = [chrom, FIELD, c["xr"], c["F"], mask]
    before = snapshot(args)
    replay_seeded(
        lambda: diffjolt("RI", chrom, FIELD, c["xr"], c["F"], fix_type, mask, parallel),
        lambda seed: ref_diff(chrom, FIELD, c["xr"], c["F"], fix_type, mask, seed, parallel),
    )
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize("nind", [1, 2, 3])
@pytest.mark.parametrize("two", [False, True])
@pytest.mark.parametrize("parallel", [False, True])
def test_small_populations_replay(nind, two, parallel):
    chrom = population(nind)
    xr = [None] * 5 if two else None
    replay_seeded(
        lambda: diffjolt("RI", chrom, FIELD, xr, 1.0, 1, None, parallel),
        lambda seed: ref_diff(chrom, FIELD, xr, 1.0, 1, None, seed, parallel),
        np_seed=2,
    )


# -------------------------------------------------------------- invariants


def one_hot(nind):
    """Row r is the unit vector e_r, so a mutant with F 1 shows its donors."""
    return np.eye(nind), np.vstack([np.full(nind, -10.0), np.full(nind, 10.0), np.zeros(nind)])


@pytest.mark.parametrize("nind, xr", [(4, None), (6, [None] * 5), (9, [None] * 5), (5, [])])
@pytest.mark.parametrize("parallel", [False, True])
def test_random_donors_are_distinct_and_not_the_target(nind, xr, parallel):
    chrom, field = one_hot(nind)
    np.random.seed(3)
    got = diffjolt("RI", chrom, field, xr, 1.0, 1, None, parallel)
    plus, minus = (2, 1) if xr is None or len(xr) < 4 else (3, 2)
    for i, v in enumerate(got):
        assert sorted(v.tolist()) == [-1.0] * minus + [0.0] * (nind - plus - minus) + [1.0] * plus
        assert v[i] == 0.0
    mask = np.ones((nind, nind), bool)
    np.random.seed(3)
    masked = diffjolt("RI", chrom, field, xr, 1.0, 1, mask, parallel).reshape(nind, nind)
    assert (np.diag(masked) == 0).all()


def test_tiny_populations():
    """One row: every random donor is that row.  Two rows: the base is the
    other row, which empties the pool; after the refill the difference takes
    both rows in either order."""
    np.random.seed(20)
    assert diffjolt("RI", A([[1.5, -2.0]]), A([[-9.0] * 2, [9.0] * 2, [0.0] * 2]), [None] * 5, None).tolist() == [[1.5, -2.0]]
    chrom, field = one_hot(2)
    np.random.seed(20)
    got = diffjolt("RI", chrom, field, None, 1.0, 1, 60)
    for v in got[:2]:
        assert v.tolist() in ([1.0, 0.0], [-1.0, 2.0], [0.0, 1.0], [2.0, -1.0])
    np.random.seed(20)
    got = diffjolt("RI", chrom, field, None, 1.0)
    assert got[0].tolist() in ([1.0, 0.0], [-1.0, 2.0]) and got[1].tolist() in ([0.0, 1.0], [2.0, -1.0])


def test_rows_may_draw_themselves_when_counts_differ():
    chrom, field = one_hot(4)
    np.random.seed(4)
    got = diffjolt("RI", chrom, field, [None, A([0.0] * 40), A([1.0] * 40)], 1.0, 1, 40)
    base = got + chrom[[1] * 40] - chrom[[0] * 40]  # remove the given difference
    drawn = base.argmax(axis=1)
    assert (drawn[:4] == np.arange(4)).any() or (drawn == np.arange(40) % 4).any()
    assert set(drawn.tolist()) == {0, 1, 2, 3}


def test_mutant_is_base_plus_scaled_differences():
    chrom = population()
    wide = np.vstack([np.full(6, -1e9), np.full(6, 1e9), np.zeros(6)])
    x = [mat(8, s) for s in range(5)]
    np.random.seed(5)
    one = diffjolt("RI", chrom, wide, x[:3], 0.7)
    assert bits_equal(one, (x[1] - x[2]) * 0.7 + x[0])
    two = diffjolt("RI", chrom, wide, x, [0.7, 1.3])
    assert bits_equal(two, (x[3] - x[4]) * 1.3 + ((x[1] - x[2]) * 0.7 + x[0]))
    zero = diffjolt("RI", chrom, wide, [x[0]], 0)
    assert bits_equal(zero, x[0])


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("xr", [None, [None] * 5], ids=["one", "two"])
def test_first_masked_element_matches_the_row_routine(xr, parallel):
    chrom = population()
    for j in range(FIELD.shape[1]):
        mask = np.zeros((NIND, FIELD.shape[1]), bool)
        mask[0, j] = mask[3, 1] = True
        np.random.seed(6)
        masked = diffjolt("RI", chrom, FIELD, xr, 0.5, 2, mask, parallel)
        np.random.seed(6)
        rows = diffjolt("RI", chrom, FIELD, xr, 0.5, 2, None, parallel)
        assert masked[0] == rows[0, j]


def test_degenerate_and_discrete_columns():
    chrom = population()
    np.random.seed(7)
    got = diffjolt("RI", chrom, FIELD, [None] * 5, None, 4)
    assert (got[:, 3] == 2.5).all() and (got[:, 4] == 4.0).all()
    assert set(got[:, 2].tolist()) <= {1.0, 2.0, 3.0}
    assert ((got[:, 0] >= 0) & (got[:, 0] <= 10)).all()


@pytest.mark.parametrize(
    "mask, shape", [(None, (8, 3)), (5, (5, 3)), (np.ones((8, 3), bool), (24,)), (np.zeros((2, 3), bool), (0,))]
)
def test_result_types(mask, shape):
    chrom = population()[:, :3]
    discrete = A([[0.0, -3.0, 10.0], [5.0, 3.0, 12.0], [1.0, 1.0, 1.0]])
    np.random.seed(8)
    ints = diffjolt("RI", chrom, discrete, None, 0.5, 1, mask)
    assert ints.dtype == np.int32 and ints.shape == shape
    mixed = discrete.copy()
    mixed[2, 1] = 0
    assert diffjolt("RI", chrom, mixed, None, 0.5, 1, mask).dtype == np.float64


def test_exactly_one_numpy_draw():
    np.random.seed(9)
    diffjolt("RI", population(), FIELD)
    assert next_seed() == seed_after_one_draw(9)


def test_defaults():
    chrom = population()
    np.random.seed(10)
    a = diffjolt("RI", chrom, FIELD)
    np.random.seed(10)
    b = diffjolt("RI", chrom, FIELD, [], 0.5, 1, NIND, False)
    np.random.seed(10)
    c = diffjolt("RI", chrom, FIELD, None, 0.5, None, None, None)
    assert bits_equal(a, b) and bits_equal(a, c)
    np.random.seed(10)
    d = diffjolt("RI", chrom, FIELD, [None, None], [0.5, None])
    assert bits_equal(a, d)


def test_lind_zero_still_draws_donors():
    np.random.seed(11)
    seed = next_seed()
    got = diffjolt("RI", np.zeros((4, 0)), np.zeros((3, 0)), [None] * 4, None)
    assert got.shape == (4, 0) and got.dtype == np.int32
    tail = crand.rand()
    ref_diff(np.zeros((4, 0)), np.zeros((3, 0)), [None] * 4, None, 1, None, seed, False)
    assert crand.rand() == tail


# ------------------------------------------------------------ mended faults


@pytest.mark.parametrize("cols", [5, 7, 12], ids=["narrower", "wider", "much wider"])
def test_mask_must_have_lind_columns(cols):
    chrom = population()
    mask = np.ones((NIND, cols), bool)
    np.random.seed(12)
    before = next_seed()
    with raises_error("diffjolt", TEXT["MaskColumns"]):
        diffjolt("RI", chrom, FIELD, [A([0.0] * NIND)], 0.5, 1, mask)
    assert next_seed() == before


@pytest.mark.parametrize(
    "mask, rows", [(3, 3), (True, 1), (np.ones((2, 6), bool), 2)], ids=["count", "one row", "mask"]
)
def test_empty_population_with_random_donors_is_refused(mask, rows):
    np.random.seed(13)
    before = next_seed()
    with raises_error("diffjolt", TEXT["Empty"]):
        diffjolt("RI", np.zeros((0, 6)), FIELD, [np.zeros((rows, 6)), None], 0.5, 1, mask)
    assert next_seed() == before


def test_empty_population_without_random_donors_or_targets():
    np.random.seed(14)
    x = [mat(3, 1), mat(3, 2), mat(3, 3)]
    got = diffjolt("RI", np.zeros((0, 6)), FIELD, x, 0.5, 1, 3)
    assert got.shape == (3, 6)
    assert diffjolt("RI", np.zeros((0, 6)), FIELD).shape == (0, 6)
    assert diffjolt("RI", np.zeros((0, 6)), FIELD, None, 0.5, 1, np.zeros((2, 6), bool)).shape == (0,)


@pytest.mark.parametrize(
    "chrom, error",
    [(np.zeros(6), IndexError), (np.array(1.0), IndexError), (np.zeros((8, 6, 1)), ValueError)],
    ids=["1-D", "0-D", "3-D"],
)
def test_oldchrom_must_be_two_dimensional(chrom, error):
    np.random.seed(15)
    before = next_seed()
    with pytest.raises(error):
        diffjolt("RI", chrom, FIELD)
    assert next_seed() == before


# ---------------------------------------------------------------- messages

TEXT = {
    "Encoding": "Encoding must be RI. (染色体编码必须是实整数值编码。)",
    "FieldDR": "FieldDR must be a Numpy ndarray in 'diffjolt'. (译码矩阵FieldDR必须是numpy的array类型。)",
    "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    "FixType": "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)",
    "MaskCount": "Mask_N must be bigger than 0 when it is a integer. (当传入参数Mask_N是int类型时，它必须是正整数。)",
    "MaskDim": "The dimension of Mask_N must be 2 when it is a Numpy ndarray. "
    "(当传入参数Mask_N是Numpy ndarray类型时，它必须是2维的。)",
    "MaskElement": "The element of Mask_N must be True or False when Mask_N is a Numpy ndarray. "
    "(当传入参数Mask_N是Numpy ndarray类型时，它的元素必须是True或False。)",
    "MaskColumns": "The column number of Mask_N must be equal to Lind. "
    "(当传入参数Mask_N是Numpy ndarray类型时，它的列数必须等于Lind。)",
    "MaskType": "Mask_N type error. (传入参数Mask_N的类型错误，详见API文档。)",
    "Rows": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)",
    "Cols": "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群染色体矩阵的列数。)",
    "F1": "F1 must be a scalar. (变异缩放因子F1必须是一个标量。)",
    "F2": "F2 must be a scalar. (变异缩放因子F2必须是一个标量。)",
    "F": "F must be a scalar or a list. (输入参数F必须是一个标量或者list列表。)",
    "FNegative": "All the F must be a bigger than 0. (所有的缩放因子F必须大于0。)",
    "XrList": "XrList must be a list. (XrList必须是list类型。)",
    "XrLength": "The length of XrList must not be over than 5. (输入参数XrList所包含的元素个数必须不超过5个)",
    "Empty": "OldChrom must have at least one row when a donor is drawn at random. "
    "(当有向量需要随机选取时，旧种群染色体矩阵OldChrom必须至少有一行。)",
}
BASE = "基向量索引r0或基向量矩阵Xr0"
DIFF = "差分量索引r{k}或差分向量矩阵Xr{k}"
for k in range(5):
    TEXT[f"data{k}"] = (
        f"Data error of the parameter r{k}(or Xr{k}). "
        f"({BASE if k == 0 else DIFF.format(k=k)}的数据格式不正确，详见help(diffjolt)帮助文档。)"
    )
    TEXT[f"length{k}"] = (
        f"The length of r{k} must be equal to others. "
        "(向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)"
    )
    TEXT[f"index{k}"] = f"Some elements of r{k} is illegal. ({'基向量' if k == 0 else '差分向量'}索引序列r{k}的某些元素不合法。)"
    what = "基向量" if k == 0 else "差分向量"
    TEXT[f"rows{k}"] = (
        f"The row number of Xr{k} must be equal to others, and its column number must be equal to Lind. "
        f"({what}组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，"
        f"如果Mask_N为int，则传入的{what}组成的矩阵的行数必须等于Mask_N。)"
    )

C = population()
OK = A([0.0] * NIND)

# keyword arguments over a working call; later arguments are bad too where
# a later check would catch them, so each row also proves the precedence
MESSAGES = [
    (dict(Encoding="BG", FieldDR=[1], Parallel=1), "Encoding"),
    (dict(FieldDR=[1], Parallel=1), "FieldDR"),
    (dict(Parallel=1, FixType=0), "Parallel"),
    (dict(FixType=0, Mask_N=0), "FixType"),
    (dict(FixType=2.0), "FixType"),
    (dict(Mask_N=0, FieldDR=np.zeros((4, 6))), "MaskCount"),
    (dict(Mask_N=-3), "MaskCount"),
    (dict(Mask_N=np.ones(6, bool), FieldDR=np.zeros((4, 6))), "MaskDim"),
    (dict(Mask_N=np.ones((8, 6), int)), "MaskElement"),
    (dict(Mask_N=np.ones((8, 7), int)), "MaskElement"),
    (dict(Mask_N=np.ones((8, 7), bool), FieldDR=np.zeros((4, 6))), "MaskColumns"),
    (dict(Mask_N=2.0), "MaskType"),
    (dict(Mask_N=np.int64(3)), "MaskType"),
    (dict(Mask_N=[3]), "MaskType"),
    (dict(FieldDR=np.zeros((4, 6)), F="x"), "Rows"),
    (dict(FieldDR=np.zeros((3, 5)), F="x"), "Cols"),
    (dict(F=[None, "x"], XrList=(1,)), "F1"),
    (dict(F=["x", 0.5]), "F1"),
    (dict(F=[0.5, "x"]), "F2"),
    (dict(F=[0.5, np.int64(1)]), "F2"),
    (dict(F=(0.5, 0.5), XrList=(1,)), "F"),
    (dict(F=np.array(0.5)), "F"),
    (dict(F="0.5"), "F"),
    (dict(F=-0.1, XrList=(1,)), "FNegative"),
    (dict(F=[0.5, -1]), "FNegative"),
    (dict(F=[None, -0.5]), "FNegative"),
    (dict(XrList=(None,)), "XrList"),
    (dict(XrList=[None] * 6), "XrLength"),
    (dict(XrList=[[0] * NIND]), "data0"),
    (dict(XrList=[np.ones((8, 6, 1))]), "data0"),
    (dict(XrList=[OK, np.float64(1)]), "data1"),
    (dict(XrList=[OK, OK, "x"]), "data2"),
    (dict(XrList=[OK, OK, OK, 3]), "data3"),
    (dict(XrList=[OK, OK, OK, OK, np.ones((8, 6, 2))]), "data4"),
    (dict(XrList=[np.zeros(NIND + 1)]), "length0"),
    (dict(XrList=[OK, np.zeros(3)]), "length1"),
    (dict(XrList=[None, None, np.zeros(9)]), "length2"),
    (dict(XrList=[OK, OK, OK, np.zeros(7)]), "length3"),
    (dict(XrList=[OK, OK, OK, OK, np.zeros(4)]), "length4"),
    (dict(XrList=[A([0.0] * 7 + [8.0])]), "index0"),
    (dict(XrList=[OK, A([-1.0] + [0.0] * 7)]), "index1"),
    (dict(XrList=[OK, OK, A([np.nan] + [0.0] * 7)]), "index2"),
    (dict(XrList=[OK, OK, OK, A([3e9] + [0.0] * 7)]), "index3"),
    (dict(XrList=[OK, OK, OK, OK, A([-1e12] + [0.0] * 7)]), "index4"),
    (dict(XrList=[np.zeros((8, 7))]), "rows0"),
    (dict(XrList=[None, np.zeros((9, 6))]), "rows1"),
    (dict(XrList=[None, None, np.zeros((7, 6))]), "rows2"),
    (dict(XrList=[None, None, None, np.zeros((8, 5))]), "rows3"),
    (dict(XrList=[None, None, None, None, np.zeros((1, 6))]), "rows4"),
    (dict(XrList=[OK], Mask_N=3), "length0"),
    (dict(XrList=[np.zeros((8, 6))], Mask_N=np.ones((3, 6), bool)), "rows0"),
]


@pytest.mark.parametrize("kwargs, key", MESSAGES, ids=[f"{k}-{i}" for i, (_, k) in enumerate(MESSAGES)])
def test_messages_in_check_order(kwargs, key):
    args = dict(Encoding="RI", OldChrom=C.copy(), FieldDR=FIELD.copy())
    args.update(kwargs)
    before = snapshot(list(args.values()))
    np.random.seed(16)
    seed = next_seed()
    with raises_error("diffjolt", TEXT[key]):
        diffjolt(**args)
    assert next_seed() == seed
    assert all(same(a, b) for a, b in zip(args.values(), before))


def test_only_three_donors_are_read_with_one_difference():
    # three random donors per row and F1 alone: F2 is only checked
    replay_seeded(
        lambda: diffjolt("RI", C, FIELD, [None, None, None], [0.5, 0.25]),
        lambda seed: ref_diff(C, FIELD, None, 0.5, 1, None, seed, False),
        np_seed=17,
    )


@pytest.mark.parametrize(
    "call, error",
    [
        pytest.param(lambda: diffjolt("RI", [[1.0]], FIELD), AttributeError, id="list OldChrom"),
        pytest.param(lambda: diffjolt("RI", C, np.zeros(6)), ValueError, id="1-D FieldDR"),
        pytest.param(lambda: diffjolt("RI", C, FIELD, None, [0.5]), IndexError, id="short F list"),
        pytest.param(lambda: diffjolt("RI", C, FIELD, None, 0.5, 1, 2**40), OverflowError, id="huge Mask_N"),
        pytest.param(lambda: diffjolt("RI", C, FIELD, None, 10**400), OverflowError, id="huge F"),
        pytest.param(lambda: diffjolt("RI", C, FIELD, [np.array(["a"] * NIND)]), ValueError, id="text donor"),
        pytest.param(lambda: diffjolt("RI", C, FIELD, X=1), TypeError, id="keyword"),
        pytest.param(lambda: diffjolt("RI", C, FIELD, None, 0.5, 1, None, False, 0), TypeError, id="nine positionals"),
    ],
)
def test_interpreter_errors(call, error):
    with pytest.raises(error):
        call()


def test_index_entries_are_truncated():
    chrom = population(10)
    np.random.seed(18)
    got = diffjolt("RI", chrom, np.vstack([np.full(6, -50.0), np.full(6, 50.0), np.zeros(6)]),
                   [A([9.7, -0.5] + [0.0] * 8), A([0.0] * 10), A([0.0] * 10)], 1.0)
    assert bits_equal(got[:2], chrom[[9, 0]])


def test_integer_donors_and_population_are_converted():
    chrom = population()
    xr = [np.arange(8) % 5, None, np.rint(mat(8, 3)).astype(np.int64)]
    np.random.seed(19)
    a = diffjolt("RI", chrom.astype(np.float32), FIELD, xr, 0.5)
    np.random.seed(19)
    b = diffjolt("RI", chrom.astype(np.float32).astype(np.float64), FIELD,
                 [xr[0].astype(float), None, xr[2].astype(float)], 0.5)
    assert bits_equal(a, b)
    np.random.seed(19)
    c = diffjolt("RI", np.asfortranarray(chrom), FIELD, None, 0.5, 1, np.asfortranarray(mask_of(8, 3)))
    np.random.seed(19)
    assert bits_equal(c, diffjolt("RI", chrom, FIELD, None, 0.5, 1, mask_of(8, 3)))
